#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "platform/ui/graphics/Font.h"

namespace vitrane::ui {

// The platform text styles a font name can select.
enum class SystemFont {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption,
    caption2,
};

constexpr auto rawValues(SystemFont)
{
    return foundation::rawValueTable<SystemFont>({{SystemFont::largeTitle, "largeTitle"}, {SystemFont::title, "title"},
        {SystemFont::title2, "title2"}, {SystemFont::title3, "title3"}, {SystemFont::headline, "headline"},
        {SystemFont::subheadline, "subheadline"}, {SystemFont::body, "body"}, {SystemFont::callout, "callout"},
        {SystemFont::footnote, "footnote"}, {SystemFont::caption, "caption"}, {SystemFont::caption2, "caption2"}});
}

platform::ui::TextStyle textStyle(SystemFont font);
// The UI runtime's font of the text style.
platform::ui::Font font(SystemFont style);

// Weight names: "black", "heavy", "bold", "semibold", "medium", "regular", "light", "thin",
// "ultraLight", matched exactly.
std::string_view fontWeightName(platform::ui::FontWeight weight);
std::optional<platform::ui::FontWeight> fontWeightNamed(std::string_view name);

// The typeface of a node's text: a platform text style (fontName names a SystemFont) or a named
// font with a size, and a weight name. -1 as fontSize means no size is given.
class FontInfo {
public:
    FontInfo() = default;

    // The default description, made once and shared: what a fresh node's font copies and
    // what sparse writing compares against.
    static const FontInfo& defaultValue();

    // A SystemFont raw value selects that text style; before normalisation it may name a text
    // style of the design system.
    const std::string& fontName() const { return fontName_; }
    // Assigning a name drops the size (it becomes -1) before storing the name.
    void setFontName(std::string name);

    std::string fontDescriptorName;
    double fontSize = -1;
    std::string fontWeight;
    double superscriptSizeRatio = 0.7;
    double superscriptOffsetRatio = 0.3;
    double subscriptSizeRatio = 0.7;
    double subscriptOffsetRatio = 0.3;
    bool isScalingCustomFont = true;

    // The text style font of fontName; none when fontName names no SystemFont.
    std::optional<platform::ui::Font> textStyleFont() const;

    // Replaces a design-system text style in fontName by the platform text style it stands for
    // (size -1) or by an empty name and the style's size, fills an empty weight with the
    // style's weight unless it is regular, and spells the weight "ultralight" "ultraLight".
    void normalizeTextStyle();

    bool operator==(const FontInfo&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<FontInfo>& coding();

private:
    std::string fontName_;
};

} // namespace vitrane::ui
