#include "viewengine/style/CssLexer.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace vitrane::ui {

namespace {

using TokenResult = foundation::Result<std::optional<CSSToken>, CssLexer::WrongInput>;

std::vector<std::size_t> graphemeBoundaries(const std::string& input)
{
    // Over a UTF-8 UText the break iterator reports byte offsets directly.
    std::vector<std::size_t> bounds;
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, input.data(), static_cast<std::int64_t>(input.size()), &status);
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status))
        breaks->setText(text, status);
    if (U_SUCCESS(status)) {
        for (std::int32_t at = breaks->first(); at != icu::BreakIterator::DONE; at = breaks->next())
            if (static_cast<std::size_t>(at) < input.size())
                bounds.push_back(static_cast<std::size_t>(at));
    } else {
        for (std::size_t i = 0; i < input.size(); ++i)
            bounds.push_back(i);
    }
    breaks.reset();
    utext_close(text);
    bounds.push_back(input.size());
    return bounds;
}

// Blank: any scalar in the white-space-and-newline set (separators Zs, Zl, Zp and the controls
// U+0009...U+000D, U+0085).
bool isBlank(const std::string& character)
{
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(character.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(character.data(), i, length, c);
        if (c < 0)
            continue;
        if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
            return true;
        const auto type = u_charType(c);
        if (type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR)
            return true;
    }
    return false;
}

bool isNumberCharacter(const std::string& c)
{
    return c.size() == 1 && ((c[0] >= '0' && c[0] <= '9') || c[0] == '.' || c[0] == '-');
}

} // namespace

std::optional<double> cssNumber(const std::string& text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (text.empty() || isBlank(text.substr(0, 1)) || text.find('\0') != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale);
    if (end != text.c_str() + text.size())
        return std::nullopt;
    // A number past the double range would be infinite; nothing downstream can use it.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

Lexer::Lexer(std::string input)
    : input_(std::move(input))
    , boundaries_(graphemeBoundaries(input_))
{
    if (boundaries_.size() > 1)
        current_ = input_.substr(boundaries_[0], boundaries_[1] - boundaries_[0]);
}

void Lexer::advance()
{
    if (!current_)
        return;
    ++index_;
    if (index_ + 1 < boundaries_.size())
        current_ = input_.substr(boundaries_[index_], boundaries_[index_ + 1] - boundaries_[index_]);
    else
        current_.reset();
}

std::string CssLexer::WrongInput::description() const
{
    return kind == Kind::invalidCharacter ? "Invalid character " + payload : payload;
}

CssLexer::CssLexer(std::string input)
    : Lexer(std::move(input))
{
}

TokenResult CssLexer::produce(CSSToken token)
{
    currentToken_ = token;
    return TokenResult::success(std::move(token));
}

std::string CssLexer::readQuoted()
{
    advance();
    std::string text;
    while (currentCharacter() && *currentCharacter() != "\"") {
        text += *currentCharacter();
        advance();
    }
    advance();
    return text;
}

TokenResult CssLexer::readNumber(const std::string& first)
{
    std::string text = first;
    advance();
    while (currentCharacter() && isNumberCharacter(*currentCharacter())) {
        text += *currentCharacter();
        advance();
    }
    if (const auto value = cssNumber(text))
        return produce(CSSToken::doubleValue(*value));
    return TokenResult::failure({WrongInput::Kind::invalidNumber, "Invalid input: Expected number but found " + text});
}

TokenResult CssLexer::readRGB()
{
    std::string text;
    while (currentCharacter()) {
        const std::string c = *currentCharacter();
        text += c;
        advance();
        if (c == ")")
            break;
    }
    if (text.rfind("RGB(", 0) != 0)
        return TokenResult::failure({WrongInput::Kind::invalidRGBValue,
            "Invalid input: Incorrect RGB syntax: " + text + ". Expected RGB(r, g, b, a)"});
    std::string stripped;
    for (char c : text)
        if (c != 'R' && c != 'G' && c != 'B' && c != '(' && c != ')' && c != ' ')
            stripped += c;
    std::vector<std::string> parts(1);
    for (char c : stripped) {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    std::vector<double> values;
    for (const auto& part : parts)
        if (const auto value = cssNumber(part))
            values.push_back(*value);
    if (values.size() == parts.size() && (values.size() == 3 || values.size() == 4))
        return produce(CSSToken::rgbValue(values[0], values[1], values[2], values.size() == 4 ? values[3] : 1.0));
    return TokenResult::failure(
        {WrongInput::Kind::invalidRGBValue, "Invalid input: Expected RGB value but found " + stripped});
}

TokenResult CssLexer::nextToken()
{
    using Kind = CSSToken::Kind;
    while (currentCharacter()) {
        const std::string c = *currentCharacter();
        if (isBlank(c)) {
            advance();
            continue;
        }
        if (!currentToken_ || currentToken_->kind == Kind::rightBrace) {
            std::string text = c;
            advance();
            while (currentCharacter() && !isBlank(*currentCharacter()) && *currentCharacter() != "{") {
                text += *currentCharacter();
                advance();
            }
            return produce(CSSToken::selector(std::move(text)));
        }
        const Kind last = currentToken_->kind;
        const bool afterValue = last == Kind::colon || currentToken_->isValue();
        if (c == "\"" && (last == Kind::leftBrace || last == Kind::semicolon))
            return produce(CSSToken::key(readQuoted()));
        if (c == "\"" && afterValue)
            return produce(CSSToken::stringValue(readQuoted()));
        if (isNumberCharacter(c) && afterValue)
            return readNumber(c);
        if (c == "R" && afterValue)
            return readRGB();
        const auto punctuation = [&](Kind kind) {
            advance();
            return produce(CSSToken::punctuation(kind));
        };
        if (c == "{" && last == Kind::selector)
            return punctuation(Kind::leftBrace);
        if (c == "}" && (last == Kind::semicolon || currentToken_->isValue()))
            return punctuation(Kind::rightBrace);
        if (c == ":" && last == Kind::key)
            return punctuation(Kind::colon);
        if (c == ";" && currentToken_->isValue())
            return punctuation(Kind::semicolon);
        currentToken_.reset();
        return TokenResult::failure({WrongInput::Kind::invalidCharacter, c});
    }
    return TokenResult::success(std::nullopt);
}

} // namespace vitrane::ui
