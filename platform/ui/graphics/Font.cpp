#include "platform/ui/graphics/Font.h"

#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

double Font::defaultSize(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return 34;
    case TextStyle::title:
        return 28;
    case TextStyle::title2:
        return 22;
    case TextStyle::title3:
        return 20;
    case TextStyle::headline:
    case TextStyle::body:
        return 17;
    case TextStyle::subheadline:
        return 15;
    case TextStyle::callout:
        return 16;
    case TextStyle::footnote:
        return 13;
    case TextStyle::caption:
        return 12;
    case TextStyle::caption2:
        return 11;
    }
    return 17;
}

FontWeight Font::defaultWeight(TextStyle style)
{
    return style == TextStyle::headline ? FontWeight::semibold : FontWeight::regular;
}

Font Font::system(TextStyle style, FontDesign design)
{
    Font font;
    font.size = defaultSize(style);
    font.weight = defaultWeight(style);
    font.design = design;
    font.textStyle = style;
    return font;
}

Font Font::system(double size, FontWeight weight, FontDesign design)
{
    Font font;
    font.size = size;
    font.weight = weight;
    font.design = design;
    return font;
}

Font Font::custom(std::string name, double size)
{
    Font font;
    font.family = std::move(name);
    font.size = size;
    return font;
}

Font Font::custom(std::string name, TextStyle relativeTo)
{
    Font font = custom(std::move(name), defaultSize(relativeTo));
    font.textStyle = relativeTo;
    return font;
}

Font Font::withWeight(FontWeight w) const
{
    Font font = *this;
    font.weight = w;
    return font;
}

Font Font::italicized() const
{
    Font font = *this;
    font.italic = true;
    return font;
}

Font Font::withDesign(FontDesign d) const
{
    Font font = *this;
    font.design = d;
    return font;
}

Font Font::withSize(double s) const
{
    Font font = *this;
    font.size = s;
    font.textStyle.reset();
    return font;
}

std::string toString(FontWeight weight)
{
    static constexpr const char* names[]
        = {"ultraLight", "thin", "light", "regular", "medium", "semibold", "bold", "heavy", "black"};
    return names[static_cast<int>(weight)];
}

std::string toString(FontDesign design)
{
    static constexpr const char* names[] = {"default", "serif", "rounded", "monospaced"};
    return names[static_cast<int>(design)];
}

std::string toString(TextStyle style)
{
    static constexpr const char* names[] = {"largeTitle", "title", "title2", "title3", "headline", "subheadline",
        "body", "callout", "footnote", "caption", "caption2"};
    return names[static_cast<int>(style)];
}

std::string Font::description() const
{
    std::string out;
    if (family) {
        out = "custom(\"" + *family + "\", size: " + formatNumber(size);
    } else if (textStyle && size == defaultSize(*textStyle)) {
        out = "system(" + toString(*textStyle);
    } else {
        out = "system(size: " + formatNumber(size);
    }
    if (textStyle && (family || size != defaultSize(*textStyle))) {
        out += ", relativeTo: " + toString(*textStyle);
    }
    FontWeight expected = textStyle && !family ? defaultWeight(*textStyle) : FontWeight::regular;
    if (weight != expected) {
        out += ", weight: " + toString(weight);
    }
    if (design != FontDesign::standard) {
        out += ", design: " + toString(design);
    }
    if (italic) {
        out += ", italic";
    }
    return out + ")";
}

} // namespace platform::ui
