#include "viewengine/text/FormattedText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include "platform/support/UTF8.h"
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

// One construct found in a marked-up text, as the four patterns of the markup describe them:
//   paired tag   <(name[a-zA-Z0-9]+)(\s(attributes.*?))?>(content.*?)</name>   (name: any case)
//   single tag   <([a-zA-Z0-9 /]+)>
//   entity       &[^\s]+?;
//   word join    {{(inside.*?)}}
// tried in that order at each position, left to right, "." matching no line break. The scanner
// finds them in one pass: every "next ... after" question is a binary search in position lists
// made once per text, so a text with many tags that never close costs no more than one that
// closes them (a search per candidate instead of a scan to the end of the line).
struct MarkupMatch {
    enum class Kind { pairedTag, singleTag, entity, wordJoin };
    Kind kind = Kind::entity;
    std::size_t start = 0;
    std::size_t end = 0;
    std::string_view name; // paired tag's name, single tag's inside
    std::optional<std::string_view> attributes;
    std::string_view content; // paired tag's content, word join's inside, the whole entity
};

constexpr std::size_t none = std::string_view::npos;

bool isTagNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The code point at a byte offset of valid UTF-8 and its length in bytes.
std::pair<UChar32, std::int32_t> codePointAt(std::string_view text, std::size_t offset)
{
    std::int32_t i = static_cast<std::int32_t>(offset);
    UChar32 c;
    U8_NEXT(text.data(), i, static_cast<std::int32_t>(text.size()), c);
    return {c, i - static_cast<std::int32_t>(offset)};
}

// What "." does not match.
bool isLineBreak(UChar32 c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

class MarkupScanner {
public:
    // Positions kept as 32 bits: the lists of a long text of many tags stay half as large, and so
    // within the memory a parse reuses (a text beyond 4 GiB is not scanned: it shows as written).
    using Offset = std::uint32_t;
    static constexpr std::size_t maximumLength = std::numeric_limits<Offset>::max();

    explicit MarkupScanner(std::string_view text)
        : text_(text)
    {
        // Blanks only matter to entities: a long text without "&" keeps no list of them.
        if (text_.size() > maximumLength)
            return;
        const bool entities = text_.find('&') != std::string_view::npos;
        for (std::size_t i = 0; i < text_.size();) {
            const unsigned char byte = static_cast<unsigned char>(text_[i]);
            if (byte < 0x80) {
                const char c = text_[i];
                if (c == '>')
                    greaterThans_.push_back(static_cast<Offset>(i));
                else if (c == ';')
                    semicolons_.push_back(static_cast<Offset>(i));
                else if (c == '}' && i + 1 < text_.size() && text_[i + 1] == '}')
                    closingBraces_.push_back(static_cast<Offset>(i));
                else if (c == '<' && i + 1 < text_.size() && text_[i + 1] == '/')
                    noteClosingTag(i);
                if (entities && (c == ' ' || (c >= '\t' && c <= '\r')))
                    blanks_.push_back(static_cast<Offset>(i));
                if (c >= '\n' && c <= '\r')
                    lineBreaks_.push_back(static_cast<Offset>(i));
                ++i;
                continue;
            }
            const auto [c, length] = codePointAt(text_, i);
            if (entities && u_isUWhiteSpace(c))
                blanks_.push_back(static_cast<Offset>(i));
            if (isLineBreak(c))
                lineBreaks_.push_back(static_cast<Offset>(i));
            i += static_cast<std::size_t>(length);
        }
    }

    // The first construct at or after the offset.
    std::optional<MarkupMatch> find(std::size_t from) const
    {
        if (text_.size() > maximumLength)
            return std::nullopt;
        for (std::size_t at = from; at < text_.size(); ++at) {
            const char c = text_[at];
            std::optional<MarkupMatch> found;
            if (c == '<') {
                found = pairedTag(at);
                if (!found)
                    found = singleTag(at);
            } else if (c == '&') {
                found = entity(at);
            } else if (c == '{') {
                found = wordJoin(at);
            }
            if (found)
                return found;
        }
        return std::nullopt;
    }

private:
    static std::size_t firstAtOrAfter(const std::vector<Offset>& positions, std::size_t offset)
    {
        if (offset > std::numeric_limits<Offset>::max())
            return none;
        const auto found = std::lower_bound(positions.begin(), positions.end(), static_cast<Offset>(offset));
        return found == positions.end() ? none : *found;
    }

    // Whether the text from the offset up to the limit stays on one line.
    bool onOneLine(std::size_t offset, std::size_t limit) const
    {
        const auto lineBreak = firstAtOrAfter(lineBreaks_, offset);
        return lineBreak == none || lineBreak >= limit;
    }

    void noteClosingTag(std::size_t at)
    {
        std::size_t i = at + 2;
        while (i < text_.size() && isTagNameCharacter(text_[i]))
            ++i;
        if (i == at + 2 || i >= text_.size() || text_[i] != '>')
            return;
        std::string name(text_.substr(at + 2, i - at - 2));
        for (auto& c : name)
            c = lowerAscii(c);
        closingTags_[std::move(name)].push_back(static_cast<Offset>(at));
    }

    std::optional<MarkupMatch> pairedTag(std::size_t at) const
    {
        std::size_t i = at + 1;
        while (i < text_.size() && isTagNameCharacter(text_[i]))
            ++i;
        if (i == at + 1 || i >= text_.size())
            return std::nullopt;
        MarkupMatch match{MarkupMatch::Kind::pairedTag, at, 0, text_.substr(at + 1, i - at - 1), std::nullopt, {}};
        std::size_t contentStart;
        if (text_[i] == '>') {
            contentStart = i + 1;
        } else {
            // One whitespace character (a line break too), then the attributes up to the first ">".
            const auto [c, length] = codePointAt(text_, i);
            if (!u_isUWhiteSpace(c))
                return std::nullopt;
            const std::size_t attributesStart = i + static_cast<std::size_t>(length);
            const auto closing = firstAtOrAfter(greaterThans_, attributesStart);
            if (closing == none || !onOneLine(attributesStart, closing))
                return std::nullopt;
            match.attributes = text_.substr(attributesStart, closing - attributesStart);
            contentStart = closing + 1;
        }
        std::string name(match.name);
        for (auto& c : name)
            c = lowerAscii(c);
        const auto tags = closingTags_.find(name);
        if (tags == closingTags_.end())
            return std::nullopt;
        const auto closingTag = firstAtOrAfter(tags->second, contentStart);
        if (closingTag == none || !onOneLine(contentStart, closingTag))
            return std::nullopt;
        match.content = text_.substr(contentStart, closingTag - contentStart);
        match.end = closingTag + match.name.size() + 3;
        return match;
    }

    std::optional<MarkupMatch> singleTag(std::size_t at) const
    {
        std::size_t i = at + 1;
        while (i < text_.size() && (isTagNameCharacter(text_[i]) || text_[i] == ' ' || text_[i] == '/'))
            ++i;
        if (i == at + 1 || i >= text_.size() || text_[i] != '>')
            return std::nullopt;
        return MarkupMatch{MarkupMatch::Kind::singleTag, at, i + 1, text_.substr(at + 1, i - at - 1), std::nullopt, {}};
    }

    // "&", then as few characters other than whitespace as make one or more, then ";".
    std::optional<MarkupMatch> entity(std::size_t at) const
    {
        if (at + 1 >= text_.size())
            return std::nullopt;
        const auto [first, length] = codePointAt(text_, at + 1);
        if (u_isUWhiteSpace(first))
            return std::nullopt;
        const auto semicolon = firstAtOrAfter(semicolons_, at + 1 + static_cast<std::size_t>(length));
        if (semicolon == none)
            return std::nullopt;
        const auto blank = firstAtOrAfter(blanks_, at + 1);
        if (blank != none && blank < semicolon)
            return std::nullopt;
        return MarkupMatch{
            MarkupMatch::Kind::entity, at, semicolon + 1, {}, std::nullopt, text_.substr(at, semicolon + 1 - at)};
    }

    std::optional<MarkupMatch> wordJoin(std::size_t at) const
    {
        if (at + 1 >= text_.size() || text_[at + 1] != '{')
            return std::nullopt;
        const auto closing = firstAtOrAfter(closingBraces_, at + 2);
        if (closing == none || !onOneLine(at + 2, closing))
            return std::nullopt;
        return MarkupMatch{
            MarkupMatch::Kind::wordJoin, at, closing + 2, {}, std::nullopt, text_.substr(at + 2, closing - at - 2)};
    }

    std::string_view text_;
    std::vector<Offset> greaterThans_, semicolons_, closingBraces_, blanks_, lineBreaks_;
    // Closing tags by name in lower case, in text order.
    std::unordered_map<std::string, std::vector<Offset>> closingTags_;
};

// A paired tag's style: its attributes, then the rule for its name.
std::optional<FormattedTextStyle> pairedTagStyle(
    const MarkupMatch& match, const std::string& tagName, const ViewData& viewData)
{
    auto style
        = attributeStyle(match.attributes ? std::optional(std::string(*match.attributes)) : std::nullopt, viewData);
    auto tagStyle
        = StyleManager::style(StyleManager::Selector::type(tagName), &viewData.textStyleOverrides().overrides);
    if (style)
        style->fill(tagStyle);
    else
        style = tagStyle;
    return style;
}

// Whether a single tag is a line break ("br" between any slashes and spaces).
bool isLineBreakTag(std::string_view text)
{
    while (!text.empty() && text.front() == '/')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '/')
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text == "br";
}

std::optional<FormattedText> segmentFor(const MarkupMatch& match, const ViewData& viewData)
{
    switch (match.kind) {
    case MarkupMatch::Kind::pairedTag: {
        const std::string tagName(match.name);
        const DoubleTag kind = doubleTagNamed(tagName).value_or(DoubleTag::custom);
        auto style = pairedTagStyle(match, tagName, viewData);
        if (kind == DoubleTag::custom && !style)
            return std::nullopt;
        return FormattedText{std::string(match.content), {TextFormat::Kind::doubleTag, kind}, style};
    }
    case MarkupMatch::Kind::singleTag: {
        if (!isLineBreakTag(match.name))
            return std::nullopt;
        return FormattedText{"", {TextFormat::Kind::lineBreak}, std::nullopt};
    }
    case MarkupMatch::Kind::entity:
        return FormattedText{std::string(match.content), {TextFormat::Kind::htmlEntity}, std::nullopt};
    case MarkupMatch::Kind::wordJoin:
        return FormattedText{std::string(match.content), {TextFormat::Kind::wordJoin}, std::nullopt};
    }
    return std::nullopt;
}

FormattedText plain(std::string text)
{
    return {std::move(text), {TextFormat::Kind::plain}, std::nullopt};
}

} // namespace

std::vector<FormattedText> FormattedText::parseSegments(const std::string& original, const ViewData& viewData)
{
    // Malformed bytes read as replacement characters, as everywhere text is shown.
    const std::string repaired = platform::isValidUTF8(original) ? std::string() : toUtf8(toUnicode(original));
    const std::string_view text = repaired.empty() ? std::string_view(original) : std::string_view(repaired);
    std::vector<FormattedText> segments;
    const MarkupScanner scanner(text);
    std::size_t position = 0;
    while (const auto match = scanner.find(position)) {
        if (position < match->start)
            segments.push_back(plain(std::string(text.substr(position, match->start - position))));
        if (auto segment = segmentFor(*match, viewData))
            segments.push_back(std::move(*segment));
        else
            segments.push_back(plain(std::string(text.substr(match->start, match->end - match->start))));
        position = match->end;
    }
    if (segments.empty())
        return {plain(original)};
    if (position < text.size())
        segments.push_back(plain(std::string(text.substr(position))));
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

namespace {

// Appends the text without markup, reading it as parseSegments does but without a list of
// segments: a long text of many tags then holds no more than its output and the scanner's
// position lists (a segment each made such texts touch hundreds of megabytes).
void appendPlainText(std::string& out, std::string_view original, const ViewData& viewData, int depth)
{
    if (depth >= maximumMarkupDepth) {
        out += original;
        return;
    }
    const std::string repaired
        = platform::isValidUTF8(original) ? std::string() : toUtf8(toUnicode(std::string(original)));
    const std::string_view text = repaired.empty() ? original : std::string_view(repaired);
    const MarkupScanner scanner(text);
    std::size_t position = 0;
    auto match = scanner.find(position);
    if (!match) {
        out += original; // a text without markup stays as it came, like its one plain segment
        return;
    }
    for (; match; match = scanner.find(position)) {
        out += text.substr(position, match->start - position);
        const auto asWritten = text.substr(match->start, match->end - match->start);
        switch (match->kind) {
        case MarkupMatch::Kind::pairedTag: {
            const std::string tagName(match->name);
            if (!doubleTagNamed(tagName) && !pairedTagStyle(*match, tagName, viewData))
                out += asWritten;
            else
                appendPlainText(out, match->content, viewData, depth + 1);
            break;
        }
        case MarkupMatch::Kind::singleTag:
            if (!isLineBreakTag(match->name))
                out += asWritten;
            break;
        case MarkupMatch::Kind::entity:
            out += match->content;
            break;
        case MarkupMatch::Kind::wordJoin:
            appendPlainText(out, match->content, viewData, depth + 1);
            break;
        }
        position = match->end;
    }
    out += text.substr(position);
}

} // namespace

std::string plainText(const std::string& formatted, const ViewData& viewData)
{
    // Entities are leaves (their text parses to the same entity); paired tags deeper than the cap
    // keep their markup.
    std::string out;
    out.reserve(formatted.size());
    appendPlainText(out, formatted, viewData, 0);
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
