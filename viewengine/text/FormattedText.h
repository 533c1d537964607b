#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/Primitives.h"
#include "viewengine/provider/StateProperties.h"
#include "viewengine/style/FormattedTextStyle.h"

namespace vitrane::ui {

class ViewData;
class FontResolver;
class TextLocalizer;
class ContentProvider;

// The kinds of paired tag, by tag name (exact, case-sensitive); any other name is `custom`.
enum class DoubleTag { superscript, subscript, bold, italic, list, listItem, paragraph, span, custom };
std::optional<DoubleTag> doubleTagNamed(std::string_view name);

// Which markup construct a segment is.
struct TextFormat {
    enum class Kind { plain, doubleTag, lineBreak, htmlEntity, wordJoin };
    Kind kind = Kind::plain;
    DoubleTag tag = DoubleTag::custom; // for doubleTag

    bool operator==(const TextFormat&) const = default;
};

// At most this many paired tags nest; the content of the innermost shows its markup as written.
inline constexpr int maximumMarkupDepth = 64;

// What rendering needs besides the text: the node (style overrides, fonts), the font measurer and
// the string tables.
struct FormattedTextContext {
    const ViewData& viewData;
    const FontResolver& fonts;
    const TextLocalizer& localizer;
};

// One segment of a marked-up text.
struct FormattedText {
    // Visible text: a tag's content (may hold markup), a word-join mark's inside, an entity as
    // written, "" for a line break, else the text between constructs.
    std::string text;
    TextFormat textFormat;
    // Only paired tags carry a style.
    std::optional<FormattedTextStyle> style;

    bool operator==(const FormattedText&) const = default;

    // Never empty: a text without markup is one plain segment.
    static std::vector<FormattedText> parseSegments(const std::string& text, const ViewData& viewData);
    // The text rendered as styled runs.
    static platform::ui::Text styledText(
        const std::string& text, const FormattedTextContext& context, const std::optional<std::string>& fontName);
    static platform::ui::Text styledText(
        const std::string& text, const ViewData& viewData, const std::optional<std::string>& fontName);
};

// The text without markup: tags keep their content, entities stay as written, line breaks vanish.
std::string plainText(const std::string& formatted, const ViewData& viewData);
// A text in which no line break can occur.
std::string wordJoinedText(const std::string& text);
// Right-to-left marks in front and after every line break tag.
std::string insertingRtlMarks(const std::string& text);
// The «${…}» tokens of a text, in order.
std::vector<std::string> tokenStrings(const std::string& text);
// The bound text of a binding, flattened to plain text; the values go to the provider unchanged.
std::string plainText(const ContentProvider& provider, std::string_view bindingIdentifier, const ViewData& viewData,
    const StateProperties& values = {});

} // namespace vitrane::ui
