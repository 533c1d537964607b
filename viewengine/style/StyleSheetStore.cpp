#include "viewengine/style/StyleSheetStore.h"

#include <fstream>
#include <sstream>

#include "platform/support/UTF8.h"
#include "viewengine/properties/ColorInfo.h"

namespace vitrane::ui {

using Kind = CSSToken::Kind;

namespace {

std::string tooLarge(std::uintmax_t size)
{
    return "The style sheet has " + std::to_string(size) + " bytes; at most "
        + std::to_string(StyleSheetStore::maximumSheetBytes) + " are read.";
}
} // namespace

std::string CSSParsingError::description() const
{
    switch (kind) {
    case Kind::tokenNotFound:
        return "Token not found: " + message;
    case Kind::selectorNotFound:
        return "Selector not found: " + message;
    case Kind::valueNotFound:
        return "Value not found: " + message;
    case Kind::unexpectedType:
        return "Unexpected type found: " + message;
    }
    return message;
}

std::string StyleSheetError::description() const
{
    return std::visit(
        [](const auto& e) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(e)>, std::string>)
                return e;
            else
                return e.description();
        },
        error);
}

CssParser::CssParser(CssLexer lexer)
    : lexer_(std::move(lexer))
{
}

foundation::Result<CssParser, StyleSheetError> CssParser::make(CssLexer lexer)
{
    CssParser parser(std::move(lexer));
    try {
        for (std::size_t i = 0; i < k; ++i)
            parser.consume();
    } catch (const Failure& failure) {
        return foundation::Result<CssParser, StyleSheetError>::failure(failure.error);
    }
    return foundation::Result<CssParser, StyleSheetError>::success(std::move(parser));
}

void CssParser::fail(CSSParsingError::Kind kind, std::string message)
{
    throw Failure{StyleSheetError{CSSParsingError{kind, std::move(message)}}};
}

void CssParser::consume()
{
    auto next = lexer_.nextToken();
    if (next.isFailure())
        throw Failure{StyleSheetError{next.error()}};
    lookAheads_[index_] = std::move(next.value());
    index_ = (index_ + 1) % k;
    if (lookAheads_[index_])
        consumedToken_.push_back(*lookAheads_[index_]);
}

CSSToken CssParser::match(const CSSToken& expected)
{
    const auto& current = la(1);
    if (!current)
        fail(CSSParsingError::Kind::tokenNotFound, "unknown token (" + expected.description() + ") found");
    // Kinds with equal type names are the same kind.
    if (current->kind != expected.kind) {
        std::string consumed = "[";
        for (std::size_t i = 0; i < consumedToken_.size(); ++i)
            consumed += (i ? ", " : "") + consumedToken_[i].description();
        consumed += "]";
        fail(CSSParsingError::Kind::unexpectedType,
            "Expected (" + expected.typeName() + ") but found (" + current->description()
                + ") - consumedTokens: " + consumed + ")");
    }
    CSSToken matched = *current;
    consume();
    return matched;
}

foundation::Result<ParsedStyleSheet, StyleSheetError> CssParser::parse()
{
    try {
        while (la(1)) {
            const std::string selector(match(CSSToken::selector({})).text);
            outputDic_[selector] = {};
            match(CSSToken::punctuation(Kind::leftBrace));
            parseProperties(selector);
            match(CSSToken::punctuation(Kind::rightBrace));
        }
    } catch (const Failure& failure) {
        return foundation::Result<ParsedStyleSheet, StyleSheetError>::failure(failure.error);
    }
    return foundation::Result<ParsedStyleSheet, StyleSheetError>::success(std::move(outputDic_));
}

void CssParser::parseProperties(const std::string& selector)
{
    parseProperty(selector);
    while (la(1) && la(1)->kind == Kind::semicolon) {
        match(CSSToken::punctuation(Kind::semicolon));
        if (la(1) && la(1)->kind == Kind::rightBrace)
            break;
        parseProperty(selector);
    }
}

void CssParser::parseProperty(const std::string& selector)
{
    const auto found = outputDic_.find(selector);
    if (found == outputDic_.end())
        fail(CSSParsingError::Kind::selectorNotFound, "Selector dictionary not found for selector '" + selector + "'");
    const std::string name(match(CSSToken::key({})).text);
    match(CSSToken::punctuation(Kind::colon));
    const auto& first = la(1);
    if (!first)
        fail(CSSParsingError::Kind::valueNotFound,
            "Value not found for property '" + name + "' in selector '" + selector + "'");
    auto& properties = outputDic_[selector];
    const auto missingEnd = [&] {
        fail(CSSParsingError::Kind::tokenNotFound,
            "Token missing: Expected a ';' or another double value, in selector '" + selector + "' and property '"
                + name + "'");
    };
    switch (first->kind) {
    case Kind::stringValue: {
        if (!la(2))
            missingEnd();
        const bool sized = la(2)->kind == Kind::doubleValue;
        const std::string text(match(*first).text);
        if (sized)
            properties[name] = CSSFontRecord{text, match(CSSToken::doubleValue(0)).number};
        else
            properties[name] = text;
        break;
    }
    case Kind::doubleValue: {
        if (!la(2))
            missingEnd();
        const bool pair = la(2)->kind == Kind::doubleValue;
        const double number = match(*first).number;
        if (pair)
            properties[name] = CSSDoublePair{number, match(CSSToken::doubleValue(0)).number};
        else
            properties[name] = number;
        break;
    }
    case Kind::rgbValue: {
        const CSSToken rgb = match(*first);
        properties[name] = CSSRGBValue{rgb.r, rgb.g, rgb.b, rgb.a};
        break;
    }
    default:
        break;
    }
}

foundation::Result<ParsedStyleSheet, StyleSheetError> StyleSheetStore::parse(const std::string& text)
{
    if (text.size() > maximumSheetBytes)
        return foundation::Result<ParsedStyleSheet, StyleSheetError>::failure(StyleSheetError{tooLarge(text.size())});
    auto parser = CssParser::make(CssLexer(text));
    if (parser.isFailure())
        return foundation::Result<ParsedStyleSheet, StyleSheetError>::failure(parser.error());
    return parser.value().parse();
}

foundation::Result<StyleSheetStore, StyleSheetError> StyleSheetStore::fromText(const std::string& text)
{
    auto parsed = parse(text);
    if (parsed.isFailure())
        return foundation::Result<StyleSheetStore, StyleSheetError>::failure(parsed.error());
    StyleSheetStore store;
    store.parsedCss_ = std::move(parsed.value());
    return foundation::Result<StyleSheetStore, StyleSheetError>::success(std::move(store));
}

foundation::Result<StyleSheetStore, StyleSheetError> StyleSheetStore::fromFile(const std::filesystem::path& path)
{
    // Refused by its size before anything is read.
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    if (!sizeError && size > maximumSheetBytes)
        return foundation::Result<StyleSheetStore, StyleSheetError>::failure(
            StyleSheetError{"The file \"" + path.filename().string() + "\": " + tooLarge(size)});
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    if (file)
        contents << file.rdbuf();
    if (!file || file.bad())
        return foundation::Result<StyleSheetStore, StyleSheetError>::failure(
            StyleSheetError{"The file \"" + path.filename().string() + "\" couldn't be opened."});
    const std::string text = contents.str();
    if (!platform::isValidUTF8(text))
        return foundation::Result<StyleSheetStore, StyleSheetError>::failure(
            StyleSheetError{"The file \"" + path.filename().string() + "\" is not UTF-8 text."});
    return fromText(text);
}

std::vector<std::string> StyleSheetStore::selectors() const
{
    std::vector<std::string> names;
    names.reserve(parsedCss_.size());
    for (const auto& [selector, _] : parsedCss_)
        names.push_back(selector);
    return names;
}

const CSSValue* StyleSheetStore::value(const std::string& selector, const std::string& property) const
{
    const auto rule = parsedCss_.find(selector);
    if (rule == parsedCss_.end())
        return nullptr;
    const auto found = rule->second.find(property);
    return found == rule->second.end() ? nullptr : &found->second;
}

std::optional<double> StyleSheetStore::doubleValue(const std::string& selector, const std::string& property) const
{
    const auto* stored = value(selector, property);
    const auto* number = stored ? std::get_if<double>(stored) : nullptr;
    return number ? std::optional(*number) : std::nullopt;
}

std::optional<double> StyleSheetStore::cgFloatValue(const std::string& selector, const std::string& property) const
{
    return doubleValue(selector, property);
}

std::optional<std::int64_t> StyleSheetStore::intValue(const std::string& selector, const std::string& property) const
{
    const auto number = doubleValue(selector, property);
    // Truncation is only defined inside the 64-bit range.
    if (!number || !(*number >= -9223372036854775808.0 && *number < 9223372036854775808.0))
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

std::optional<std::string> StyleSheetStore::stringValue(const std::string& selector, const std::string& property) const
{
    const auto* stored = value(selector, property);
    const auto* text = stored ? std::get_if<std::string>(stored) : nullptr;
    return text ? std::optional(*text) : std::nullopt;
}

std::optional<std::pair<double, double>> StyleSheetStore::doublePair(
    const std::string& selector, const std::string& property) const
{
    const auto* stored = value(selector, property);
    const auto* pair = stored ? std::get_if<CSSDoublePair>(stored) : nullptr;
    return pair ? std::optional(std::pair(pair->double1, pair->double2)) : std::nullopt;
}

std::optional<platform::ui::Color> StyleSheetStore::color(
    const std::string& selector, const std::string& property) const
{
    const auto* stored = value(selector, property);
    if (const auto* rgb = stored ? std::get_if<CSSRGBValue>(stored) : nullptr)
        return platform::ui::Color::rgb(rgb->r / 255, rgb->g / 255, rgb->b / 255, rgb->a);
    if (const auto text = stringValue(selector, property))
        return hexColor(*text);
    return std::nullopt;
}

std::optional<CSSFontDescriptor> StyleSheetStore::font(
    const std::string& selector, const std::string& property, double defaultSize) const
{
    const auto* stored = value(selector, property);
    if (!stored)
        return std::nullopt;
    if (const auto* name = std::get_if<std::string>(stored))
        return CSSFontDescriptor{17, *name, defaultSize};
    if (const auto* record = std::get_if<CSSFontRecord>(stored))
        return CSSFontDescriptor{17, record->name, record->size};
    return std::nullopt;
}

std::optional<WhiteSpaceProperty> StyleSheetStore::whiteSpace(
    const std::string& selector, const std::string& property) const
{
    const auto text = stringValue(selector, property);
    return text ? whiteSpaceProperty(*text) : std::nullopt;
}

} // namespace vitrane::ui
