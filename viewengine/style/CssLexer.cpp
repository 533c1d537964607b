#include "viewengine/style/CssLexer.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace vitrane::ui {

namespace {

using TokenResult = foundation::Result<std::optional<CSSToken>, CssLexer::WrongInput>;

bool isAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

// Blank: any scalar in the white-space-and-newline set (separators Zs, Zl, Zp and the controls
// U+0009...U+000D, U+0085).
bool isBlank(std::string_view character)
{
    if (character.size() == 1) {
        const char c = character[0];
        return c == ' ' || (c >= '\t' && c <= '\r');
    }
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

bool isNumberCharacter(std::string_view c)
{
    return c.size() == 1 && ((c[0] >= '0' && c[0] <= '9') || c[0] == '.' || c[0] == '-');
}

} // namespace

std::optional<double> cssNumber(std::string_view view)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (view.empty() || isBlank(view.substr(0, 1)) || view.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::string text(view);
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale);
    if (end != text.c_str() + text.size())
        return std::nullopt;
    // A number past the double range would be infinite; nothing downstream can use it.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// ICU's character breaks over the lexer's text (a UTF-8 UText reports byte offsets).
struct Lexer::Breaks {
    UText* text = nullptr;
    std::unique_ptr<icu::BreakIterator> iterator;

    explicit Breaks(std::string_view input)
    {
        UErrorCode status = U_ZERO_ERROR;
        text = utext_openUTF8(nullptr, input.data(), static_cast<std::int64_t>(input.size()), &status);
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_SUCCESS(status) && iterator)
            iterator->setText(text, status);
        if (U_FAILURE(status))
            iterator.reset();
    }
    ~Breaks()
    {
        iterator.reset();
        utext_close(text);
    }
    Breaks(const Breaks&) = delete;
    Breaks& operator=(const Breaks&) = delete;
};

Lexer::Lexer(std::string_view input)
    : input_(input)
{
    if (!input_.empty())
        end_ = boundaryAfter(0);
}

Lexer::~Lexer() = default;
Lexer::Lexer(Lexer&&) noexcept = default;
Lexer& Lexer::operator=(Lexer&&) noexcept = default;

std::size_t Lexer::boundaryAfter(std::size_t offset)
{
    // Two ASCII characters always have a break between them, except CR LF: only marks and
    // joiners (none of them ASCII) join a character to the one before.
    if (offset + 1 >= input_.size())
        return input_.size();
    const char c = input_[offset], next = input_[offset + 1];
    if (isAscii(c) && isAscii(next) && !(c == '\r' && next == '\n'))
        return offset + 1;
    if (!breaks_)
        breaks_ = std::make_unique<Breaks>(input_);
    if (!breaks_->iterator)
        return offset + 1;
    const auto at = breaks_->iterator->following(static_cast<std::int32_t>(offset));
    if (at == icu::BreakIterator::DONE || static_cast<std::size_t>(at) <= offset)
        return input_.size();
    return std::min(static_cast<std::size_t>(at), input_.size());
}

void Lexer::advance()
{
    if (start_ >= input_.size())
        return;
    ++index_;
    start_ = end_;
    if (start_ < input_.size())
        end_ = boundaryAfter(start_);
}

std::string CssLexer::WrongInput::description() const
{
    return kind == Kind::invalidCharacter ? "Invalid character " + payload : payload;
}

CssLexer::CssLexer(std::string_view input)
    : Lexer(input)
{
}

TokenResult CssLexer::produce(CSSToken token)
{
    currentToken_ = token;
    return TokenResult::success(std::move(token));
}

std::string_view CssLexer::readQuoted()
{
    advance();
    const std::size_t begin = position();
    while (currentCharacter() && *currentCharacter() != "\"")
        advance();
    const std::size_t end = position();
    advance();
    return input().substr(begin, end - begin);
}

TokenResult CssLexer::readNumber()
{
    const std::size_t begin = position();
    advance();
    while (currentCharacter() && isNumberCharacter(*currentCharacter()))
        advance();
    const auto text = input().substr(begin, position() - begin);
    if (const auto value = cssNumber(text))
        return produce(CSSToken::doubleValue(*value));
    return TokenResult::failure(
        {WrongInput::Kind::invalidNumber, "Invalid input: Expected number but found " + std::string(text)});
}

TokenResult CssLexer::readRGB()
{
    const std::size_t begin = position();
    while (const auto c = currentCharacter()) {
        const bool closing = *c == ")";
        advance();
        if (closing)
            break;
    }
    const auto text = input().substr(begin, position() - begin);
    if (!text.starts_with("RGB("))
        return TokenResult::failure({WrongInput::Kind::invalidRGBValue,
            "Invalid input: Incorrect RGB syntax: " + std::string(text) + ". Expected RGB(r, g, b, a)"});
    std::string stripped;
    for (char c : text)
        if (c != 'R' && c != 'G' && c != 'B' && c != '(' && c != ')' && c != ' ')
            stripped += c;
    std::vector<std::string_view> parts;
    std::string_view rest = stripped;
    for (auto comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(',')) {
        parts.push_back(rest.substr(0, comma));
        rest.remove_prefix(comma + 1);
    }
    parts.push_back(rest);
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
    while (const auto current = currentCharacter()) {
        const std::string_view c = *current;
        if (isBlank(c)) {
            advance();
            continue;
        }
        if (!currentToken_ || currentToken_->kind == Kind::rightBrace) {
            const std::size_t begin = position();
            advance();
            while (currentCharacter() && !isBlank(*currentCharacter()) && *currentCharacter() != "{")
                advance();
            return produce(CSSToken::selector(input().substr(begin, position() - begin)));
        }
        const Kind last = currentToken_->kind;
        const bool afterValue = last == Kind::colon || currentToken_->isValue();
        if (c == "\"" && (last == Kind::leftBrace || last == Kind::semicolon))
            return produce(CSSToken::key(readQuoted()));
        if (c == "\"" && afterValue)
            return produce(CSSToken::stringValue(readQuoted()));
        if (isNumberCharacter(c) && afterValue)
            return readNumber();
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
        return TokenResult::failure({WrongInput::Kind::invalidCharacter, std::string(c)});
    }
    return TokenResult::success(std::nullopt);
}

} // namespace vitrane::ui
