#include "viewengine/text/FormattedText.h"

#include <array>
#include <map>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "viewengine/node/ViewData.h"
#include "viewengine/provider/ContentProvider.h"
#include "viewengine/style/StyleManager.h"
#include "viewengine/text/FontResolver.h"
#include "viewengine/text/RegexBuilder.h"
#include "viewengine/text/StringTables.h"
#include "viewengine/text/TextFormatters.h"
#include "viewengine/text/TextLocalizer.h"

namespace vitrane::ui {

const TextLocalizer& TextLocalizer::identity()
{
    static const TextLocalizer tables;
    return tables;
}

namespace {

// Registry order: paired tag, line break, entity, word-join mark. The first alternative wins
// where several could match one spot.
const std::string& markupPattern()
{
    static const std::string pattern
        = R"(<(?<selfClosingTag>[a-zA-Z0-9]+)(\s(?<style>.*?))?>(?<content>.*?)</\k<selfClosingTag>>)"
          R"(|<(?<singleTag>[a-zA-Z0-9 /]+)>)"
          R"(|(?<htmlEntity>&{1}[^\s]+?;{1}))"
          R"(|(?<doubleCurly>[{][{])(?<inside>.*?)[}][}])";
    return pattern;
}

const std::string& attributePattern()
{
    static const std::string pattern = R"re(\s?(?<type>[a-zA-Z0-9]+)\s?=\s?"(?<properties>.*?)")re";
    return pattern;
}

// The text of a named group, none when it did not take part.
std::optional<icu::UnicodeString> group(icu::RegexMatcher& matcher, const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto number = matcher.pattern().groupNumberFromName(name, -1, status);
    if (U_FAILURE(status))
        return std::nullopt;
    const auto start = matcher.start(number, status);
    if (U_FAILURE(status) || start < 0)
        return std::nullopt;
    return matcher.group(number, status);
}

std::string trimmed(const std::string& text)
{
    const auto blank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// A plain decimal number: an optional sign, digits and at most one decimal point ("20", "-1.5",
// ".5"); units, exponents and words leave the field as it was.
std::optional<double> plainNumber(const std::string& text)
{
    std::size_t digits = 0, points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else if (!((c == '-' || c == '+') && i == 0))
            return std::nullopt;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    return cssNumber(text);
}

FormattedTextStyle declarations(const std::string& value)
{
    FormattedTextStyle style;
    for (const auto& piece : splitAt(value, ';')) {
        const auto parts = splitAt(piece, ':');
        const std::string name = trimmed(parts.front());
        const std::string text = trimmed(parts.back());
        if (name == "color")
            style.colorValue = text;
        else if (name == "font-family")
            style.fontFamilyValue = text;
        else if (name == "font-size") {
            if (const auto number = plainNumber(text))
                style.fontSizeValue = number;
        } else if (name == "fixed-font-size") {
            if (const auto number = plainNumber(text))
                style.fixedFontSizeValue = number;
        } else if (name == "font-weight")
            style.fontWeightValue = text;
        else if (name == "white-space")
            style.whiteSpaceValue = whiteSpaceProperty(text);
    }
    return style;
}

} // namespace

std::optional<DoubleTag> doubleTagNamed(std::string_view name)
{
    static const std::array<std::pair<std::string_view, DoubleTag>, 9> names{
        {{"sup", DoubleTag::superscript}, {"sub", DoubleTag::subscript}, {"b", DoubleTag::bold},
            {"i", DoubleTag::italic}, {"ul", DoubleTag::list}, {"li", DoubleTag::listItem}, {"p", DoubleTag::paragraph},
            {"span", DoubleTag::span}, {"custom", DoubleTag::custom}}};
    for (const auto& [raw, tag] : names)
        if (raw == name)
            return tag;
    return std::nullopt;
}

std::optional<FormattedTextStyle> attributeStyle(const std::optional<std::string>& attributes, const ViewData& viewData)
{
    if (!attributes || attributes->empty())
        return std::nullopt;
    // Fixed patterns: compiled once, on first use.
    static const auto pattern = RegexBuilder::compiled(attributePattern(), UREGEX_CASE_INSENSITIVE);
    if (pattern.isFailure())
        return std::nullopt;
    const auto text = toUnicode(*attributes);
    auto matcher = RegexBuilder::matcher(*pattern.value(), text);
    std::optional<FormattedTextStyle> inlineStyle, classStyle, idStyle;
    const auto& overrides = viewData.textStyleOverrides().overrides;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher && matcher->find(status) && U_SUCCESS(status)) {
        const auto type = group(*matcher, "type");
        const auto properties = group(*matcher, "properties");
        if (!type || !properties)
            continue;
        const std::string name = toUtf8(*type), value = toUtf8(*properties);
        if (name == "style") {
            auto style = declarations(value);
            if (!style.isEmpty())
                inlineStyle = style;
        } else if (name == "class") {
            if (auto style = StyleManager::style(StyleManager::Selector::klass(value), &overrides))
                classStyle = style;
        } else if (name == "id") {
            if (auto style = StyleManager::style(StyleManager::Selector::id(value), &overrides))
                idStyle = style;
        }
    }
    // Field by field: the style attribute, then the id rule, then the class rule.
    FormattedTextStyle merged = inlineStyle.value_or(FormattedTextStyle{});
    merged.fill(idStyle);
    merged.fill(classStyle);
    if (merged.isEmpty())
        return std::nullopt;
    return merged;
}

namespace {

std::optional<FormattedText> segmentFor(icu::RegexMatcher& matcher, const ViewData& viewData)
{
    if (const auto name = group(matcher, "selfClosingTag")) {
        const std::string tagName = toUtf8(*name);
        const DoubleTag kind = doubleTagNamed(tagName).value_or(DoubleTag::custom);
        const auto content = group(matcher, "content");
        const auto attributes = group(matcher, "style");
        auto style = attributeStyle(attributes ? std::optional(toUtf8(*attributes)) : std::nullopt, viewData);
        auto tagStyle
            = StyleManager::style(StyleManager::Selector::type(tagName), &viewData.textStyleOverrides().overrides);
        if (style)
            style->fill(tagStyle);
        else
            style = tagStyle;
        if (kind == DoubleTag::custom && !style)
            return std::nullopt;
        return FormattedText{content ? toUtf8(*content) : "", {TextFormat::Kind::doubleTag, kind}, style};
    }
    if (const auto single = group(matcher, "singleTag")) {
        std::string text = toUtf8(*single);
        while (!text.empty() && text.front() == '/')
            text.erase(0, 1);
        while (!text.empty() && text.back() == '/')
            text.pop_back();
        while (!text.empty() && text.front() == ' ')
            text.erase(0, 1);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        if (text != "br")
            return std::nullopt;
        return FormattedText{"", {TextFormat::Kind::lineBreak}, std::nullopt};
    }
    if (const auto entity = group(matcher, "htmlEntity"))
        return FormattedText{toUtf8(*entity), {TextFormat::Kind::htmlEntity}, std::nullopt};
    if (group(matcher, "doubleCurly")) {
        const auto inside = group(matcher, "inside");
        return FormattedText{inside ? toUtf8(*inside) : "", {TextFormat::Kind::wordJoin}, std::nullopt};
    }
    return std::nullopt;
}

FormattedText plain(std::string text)
{
    return {std::move(text), {TextFormat::Kind::plain}, std::nullopt};
}

} // namespace

std::vector<FormattedText> FormattedText::parseSegments(const std::string& text, const ViewData& viewData)
{
    std::vector<FormattedText> segments;
    static const auto pattern = RegexBuilder::compiled(markupPattern(), UREGEX_CASE_INSENSITIVE);
    const auto unicode = toUnicode(text);
    auto matcher = pattern.isSuccess() ? RegexBuilder::matcher(*pattern.value(), unicode) : nullptr;
    std::int32_t position = 0;
    UErrorCode status = U_ZERO_ERROR;
    // A match that runs out of time ends the search; the rest shows as written.
    while (matcher && matcher->find(status) && U_SUCCESS(status)) {
        const auto start = matcher->start(status), end = matcher->end(status);
        if (position < start)
            segments.push_back(plain(toUtf8(unicode.tempSubStringBetween(position, start))));
        if (auto segment = segmentFor(*matcher, viewData))
            segments.push_back(std::move(*segment));
        else
            segments.push_back(plain(toUtf8(unicode.tempSubStringBetween(start, end))));
        position = end;
    }
    if (segments.empty())
        return {plain(text)};
    if (position < unicode.length())
        segments.push_back(plain(toUtf8(unicode.tempSubStringBetween(position))));
    return segments;
}

platform::ui::Text FormattedText::styledText(
    const std::string& text, const FormattedTextContext& context, const std::optional<std::string>& fontName)
{
    return renderSegments(parseSegments(text, context.viewData), context, fontName, 0);
}

platform::ui::Text FormattedText::styledText(
    const std::string& text, const ViewData& viewData, const std::optional<std::string>& fontName)
{
    return styledText(
        text, FormattedTextContext{viewData, FontResolver::installed(), StringTables::shared()}, fontName);
}

std::string plainText(const std::string& formatted, const ViewData& viewData)
{
    // Depth first over a work list: entities are leaves (their text parses to the same entity),
    // and paired tags deeper than the cap keep their markup.
    struct Work {
        std::string text;
        int depth;
        bool leaf;
    };
    std::string out;
    std::vector<Work> work{{formatted, 0, false}};
    while (!work.empty()) {
        Work item = std::move(work.back());
        work.pop_back();
        if (item.leaf || item.depth >= maximumMarkupDepth) {
            out += item.text;
            continue;
        }
        const auto segments = FormattedText::parseSegments(item.text, viewData);
        for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
            const auto kind = it->textFormat.kind;
            const bool leaf = kind == TextFormat::Kind::plain || kind == TextFormat::Kind::htmlEntity;
            work.push_back({it->text, item.depth + 1, leaf});
        }
    }
    return out;
}

namespace {

template <typename F> void forEachCharacter(const icu::UnicodeString& text, F&& visit)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return;
    breaks->setText(text);
    std::int32_t start = breaks->first();
    for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next())
        visit(text.tempSubStringBetween(start, end));
}

// Arabic when Arabic-script letters outnumber the letters of every other script.
bool isMostlyArabic(const icu::UnicodeString& text)
{
    std::map<int, int> letters;
    for (std::int32_t i = 0; i < text.length(); i += U16_LENGTH(text.char32At(i))) {
        const UChar32 c = text.char32At(i);
        if (!u_isalpha(c))
            continue;
        UErrorCode status = U_ZERO_ERROR;
        const auto script = uscript_getScript(c, &status);
        if (U_SUCCESS(status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED)
            ++letters[script];
    }
    const int arabic = letters[USCRIPT_ARABIC];
    if (arabic == 0)
        return false;
    for (const auto& [script, count] : letters)
        if (script != USCRIPT_ARABIC && count >= arabic)
            return false;
    return true;
}

bool isPunctuation(UChar32 c)
{
    switch (u_charType(c)) {
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
        return true;
    default:
        return false;
    }
}

} // namespace

std::string wordJoinedText(const std::string& text)
{
    if (text.empty())
        return text;
    const auto unicode = toUnicode(text);
    const bool arabic = isMostlyArabic(unicode);
    const icu::UnicodeString joiner(static_cast<UChar>(0x2060));
    icu::UnicodeString out;
    bool first = true;
    forEachCharacter(unicode, [&](const icu::UnicodeString& character) {
        if (first) {
            out += character;
            first = false;
            return;
        }
        const UChar32 c = character.char32At(0);
        if (!arabic)
            out += joiner + character;
        else if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE))
            out += static_cast<UChar>(0x00A0);
        else if (isPunctuation(c))
            out += joiner + character + joiner;
        else
            out += character;
    });
    return toUtf8(out);
}

std::string insertingRtlMarks(const std::string& text)
{
    if (text.empty())
        return text;
    std::string out = text.starts_with("&rlm;") ? text : "&rlm;" + text;
    for (const std::string tag : {"<br>", "<br/>", "<br />"}) {
        std::string next;
        std::size_t from = 0;
        for (auto at = out.find(tag); at != std::string::npos; at = out.find(tag, from)) {
            next += out.substr(from, at - from) + tag + "&rlm;";
            from = at + tag.size();
        }
        out = next + out.substr(from);
    }
    return out;
}

std::vector<std::string> tokenStrings(const std::string& text)
{
    std::vector<std::string> tokens;
    static const auto pattern = RegexBuilder::compiled(R"(\$\{[^{}]+\})", UREGEX_CASE_INSENSITIVE);
    if (pattern.isFailure())
        return tokens;
    const auto unicode = toUnicode(text);
    auto matcher = RegexBuilder::matcher(*pattern.value(), unicode);
    UErrorCode status = U_ZERO_ERROR;
    while (matcher && matcher->find(status) && U_SUCCESS(status))
        tokens.push_back(toUtf8(matcher->group(status)));
    return tokens;
}

std::string plainText(const ContentProvider& provider, std::string_view bindingIdentifier, const ViewData& viewData,
    const StateProperties& values)
{
    std::string text = provider.text(bindingIdentifier, viewData, values);
    return text.empty() ? text : plainText(text, viewData);
}

} // namespace vitrane::ui
