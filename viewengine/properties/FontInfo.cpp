#include "viewengine/properties/FontInfo.h"

#include <utility>

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"
#include "viewengine/properties/QVUITextStyle.h"

namespace vitrane::ui {

using platform::ui::FontWeight;
using platform::ui::TextStyle;

TextStyle textStyle(SystemFont font)
{
    switch (font) {
    case SystemFont::largeTitle:
        return TextStyle::largeTitle;
    case SystemFont::title:
        return TextStyle::title;
    case SystemFont::title2:
        return TextStyle::title2;
    case SystemFont::title3:
        return TextStyle::title3;
    case SystemFont::headline:
        return TextStyle::headline;
    case SystemFont::subheadline:
        return TextStyle::subheadline;
    case SystemFont::body:
        return TextStyle::body;
    case SystemFont::callout:
        return TextStyle::callout;
    case SystemFont::footnote:
        return TextStyle::footnote;
    case SystemFont::caption:
        return TextStyle::caption;
    case SystemFont::caption2:
        return TextStyle::caption2;
    }
    return TextStyle::body;
}

platform::ui::Font font(SystemFont style)
{
    return platform::ui::Font::system(textStyle(style));
}

namespace {
constexpr std::pair<FontWeight, std::string_view> weightNames[]
    = {{FontWeight::black, "black"}, {FontWeight::heavy, "heavy"}, {FontWeight::bold, "bold"},
        {FontWeight::semibold, "semibold"}, {FontWeight::medium, "medium"}, {FontWeight::regular, "regular"},
        {FontWeight::light, "light"}, {FontWeight::thin, "thin"}, {FontWeight::ultraLight, "ultraLight"}};
} // namespace

std::string_view fontWeightName(FontWeight weight)
{
    for (const auto& [candidate, name] : weightNames) {
        if (candidate == weight)
            return name;
    }
    return "regular";
}

std::optional<FontWeight> fontWeightNamed(std::string_view name)
{
    for (const auto& [weight, candidate] : weightNames) {
        if (candidate == name)
            return weight;
    }
    return std::nullopt;
}

const FontInfo& FontInfo::defaultValue()
{
    static const FontInfo value;
    return value;
}

void FontInfo::setFontName(std::string name)
{
    fontSize = -1;
    fontName_ = std::move(name);
}

std::optional<platform::ui::Font> FontInfo::textStyleFont() const
{
    const auto style = foundation::fromRawValue<SystemFont>(fontName_);
    if (!style)
        return std::nullopt;
    return font(*style);
}

void FontInfo::normalizeTextStyle()
{
    if (const auto style = foundation::fromRawValue<QVUITextStyle>(fontName_)) {
        const auto metrics = fontMetrics(*style);
        if (const auto platformStyle = platformTextStyle(*style)) {
            fontName_ = std::string(foundation::rawValue(*platformStyle));
            fontSize = -1;
        } else {
            fontName_.clear();
            fontSize = metrics.size;
        }
        if (fontWeight.empty() && metrics.weight != FontWeight::regular)
            fontWeight = std::string(fontWeightName(metrics.weight));
    }
    if (fontWeight == "ultralight")
        fontWeight = "ultraLight";
}

std::size_t FontInfo::hashValue() const
{
    Hasher hasher;
    hasher.add(fontName_);
    hasher.add(fontDescriptorName);
    hasher.add(fontSize);
    hasher.add(fontWeight);
    hasher.add(superscriptSizeRatio);
    hasher.add(superscriptOffsetRatio);
    hasher.add(subscriptSizeRatio);
    hasher.add(subscriptOffsetRatio);
    hasher.add(isScalingCustomFont);
    return hasher.finish();
}

const foundation::coding::RecordCoding<FontInfo>& FontInfo::coding()
{
    using namespace foundation::coding;
    // Reading stores the name as it is: the size it comes with stays.
    static const RecordCoding<FontInfo> table(
        sparse("fontName",
            accessor<FontInfo>([](const FontInfo& font) -> const std::string& { return font.fontName_; },
                [](FontInfo& font, std::string name) { font.fontName_ = std::move(name); })),
        sparse("fontDescriptorName", &FontInfo::fontDescriptorName), sparse("fontSize", &FontInfo::fontSize),
        sparse("fontWeight", &FontInfo::fontWeight), sparse("superscriptSizeRatio", &FontInfo::superscriptSizeRatio),
        sparse("superscriptOffsetRatio", &FontInfo::superscriptOffsetRatio),
        sparse("subscriptSizeRatio", &FontInfo::subscriptSizeRatio),
        sparse("subscriptOffsetRatio", &FontInfo::subscriptOffsetRatio),
        sparse("isScalingCustomFont", &FontInfo::isScalingCustomFont));
    return table;
}

} // namespace vitrane::ui
