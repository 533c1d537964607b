#include "viewengine/properties/TextFonts.h"

#include <utility>

#include "viewengine/properties/FontInfo.h"
#include "viewengine/text/FontResolver.h"

namespace vitrane::ui {

using platform::ui::Font;
using platform::ui::FontWeight;
using platform::ui::TextStyle;

namespace {

constexpr TextStyle platformTextStyles[] = {TextStyle::largeTitle, TextStyle::title, TextStyle::title2,
    TextStyle::title3, TextStyle::headline, TextStyle::subheadline, TextStyle::body, TextStyle::callout,
    TextStyle::footnote, TextStyle::caption, TextStyle::caption2};

// What a description's text style gives the builders.
struct NamedStyle {
    Font font;
    double size;
    FontWeight weight;
    TextStyle textStyle;
};

std::optional<NamedStyle> namedStyle(const FontInfo& info)
{
    const auto font = info.textStyleFont();
    if (!font)
        return std::nullopt;
    const auto metrics = textStyleSizeAndWeight(*font).value_or(TextStyleMetrics{17, FontWeight::regular});
    return NamedStyle{*font, metrics.size, metrics.weight, textStyleOf(*font).value_or(TextStyle::body)};
}

Font customFont(std::string family, double size, std::optional<TextStyle> relativeTo, FontWeight weight)
{
    Font font = Font::custom(std::move(family), size);
    if (relativeTo)
        font.textStyle = *relativeTo;
    font.weight = weight;
    return font;
}

// A text style as a font of its size and weight: of the chosen family, else the system's.
Font sizedStyleFont(const NamedStyle& style, const std::optional<std::string>& fontName, double size)
{
    return fontName ? customFont(*fontName, size, std::nullopt, style.weight) : Font::system(size, style.weight);
}

// A description without a text style but with a family (the chosen one first): scaling with the
// text style chosen for the description's size, or of fixed size.
Font familyFont(
    const FontInfo& info, const std::optional<std::string>& fontName, double size, std::optional<FontWeight> weight)
{
    const auto relativeTo
        = info.isScalingCustomFont ? std::optional(textStyleForPointSize(effectiveFontSize(info))) : std::nullopt;
    return customFont(
        fontName.value_or(info.fontDescriptorName), size, relativeTo, weight.value_or(FontWeight::regular));
}

} // namespace

double effectiveFontSize(const FontInfo& font)
{
    return font.fontSize == -1 ? 17 : font.fontSize;
}

std::optional<TextStyleMetrics> textStyleSizeAndWeight(const Font& font)
{
    if (const auto style = textStyleOf(font))
        return TextStyleMetrics{Font::defaultSize(*style), Font::defaultWeight(*style)};
    return std::nullopt;
}

std::optional<TextStyle> textStyleOf(const Font& font)
{
    for (const auto style : platformTextStyles) {
        if (font == Font::system(style))
            return style;
    }
    return std::nullopt;
}

TextStyle textStyleForPointSize(double pointSize)
{
    static constexpr TextStyle candidates[]
        = {TextStyle::largeTitle, TextStyle::title, TextStyle::title2, TextStyle::title3, TextStyle::headline,
            TextStyle::callout, TextStyle::subheadline, TextStyle::footnote, TextStyle::caption, TextStyle::caption2};
    for (const auto style : candidates) {
        const auto metrics = textStyleSizeAndWeight(Font::system(style));
        if ((metrics ? metrics->size : 17) < pointSize)
            return style;
    }
    return TextStyle::body;
}

std::optional<Font> platformFont(const Font& textStyleFont, const std::optional<std::string>& familyName)
{
    const auto metrics = textStyleSizeAndWeight(textStyleFont);
    if (!metrics)
        return std::nullopt;
    if (familyName)
        return customFont(*familyName, metrics->size, std::nullopt, metrics->weight);
    return Font::system(metrics->size, metrics->weight);
}

Font textFont(const FontInfo& info, const std::optional<std::string>& fontName)
{
    const auto weight = fontWeightNamed(info.fontWeight);
    if (const auto style = namedStyle(info)) {
        if (fontName)
            return customFont(*fontName, style->size, style->textStyle, weight.value_or(style->weight));
        return weight ? style->font.withWeight(*weight) : style->font;
    }
    const double size = effectiveFontSize(info);
    if (info.fontDescriptorName.empty() && !fontName)
        return Font::system(size, weight.value_or(FontWeight::regular));
    return familyFont(info, fontName, size, weight);
}

Font formattedTextFont(const FontInfo& info, const std::optional<std::string>& fontName)
{
    const auto weight = fontWeightNamed(info.fontWeight);
    const double ratio = info.superscriptSizeRatio;
    if (const auto style = namedStyle(info)) {
        const Font font = sizedStyleFont(*style, fontName, style->size * ratio);
        return weight ? font.withWeight(*weight) : font;
    }
    const double size = effectiveFontSize(info) * ratio;
    if (!info.fontDescriptorName.empty() || fontName)
        return familyFont(info, fontName, size, weight);
    return Font::system(size, weight.value_or(FontWeight::regular));
}

Font nsFont(const FontInfo& info, const std::optional<std::string>& fontName)
{
    return nsFont(info, fontName, FontResolver::installed());
}

Font nsFont(const FontInfo& info, const std::optional<std::string>& fontName, const FontResolver& resolver)
{
    if (const auto style = namedStyle(info))
        return sizedStyleFont(*style, fontName, style->size);
    const double size = effectiveFontSize(info);
    // The description's own family wins here; the chosen one is not tried when it is missing.
    const std::string& family
        = info.fontDescriptorName.empty() ? fontName.value_or(std::string()) : info.fontDescriptorName;
    if (!family.empty() && resolver.hasFont(family))
        return Font::custom(family, size);
    return Font::system(size);
}

} // namespace vitrane::ui
