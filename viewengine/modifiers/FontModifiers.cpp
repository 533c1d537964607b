#include "viewengine/modifiers/FontModifiers.h"

#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "viewengine/node/ViewDataOptions.h"
#include "viewengine/node/ViewDataText.h"
#include "viewengine/properties/FontInfo.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

using platform::ui::View;

namespace {

platform::ui::ImageScale platformImageScale(ImageScale scale)
{
    switch (scale) {
    case ImageScale::small:
        return platform::ui::ImageScale::small;
    case ImageScale::medium:
        return platform::ui::ImageScale::medium;
    case ImageScale::large:
        return platform::ui::ImageScale::large;
    }
    return platform::ui::ImageScale::medium;
}

} // namespace

bool FontModifier::isApplicable() const
{
    return setsValue(&ViewData::font) || contentProvider().customFontFamilyName().has_value();
}

View FontModifier::body(const View& content) const
{
    // One question to the provider per evaluation.
    const auto family = contentProvider().customFontFamilyName();
    if (!family && !setsValue(&ViewData::font))
        return content;
    return content.font(resolvedValue([&](const ViewData& node) { return textFont(node, family); }));
}

platform::ui::Text FontModifier::applied(const platform::ui::Text& text) const
{
    const auto family = contentProvider().customFontFamilyName();
    if (!family && !setsValue(&ViewData::font))
        return text;
    return text.baseFont(resolvedValue([&](const ViewData& node) { return textFont(node, family); }));
}

View ImageScaleModifier::body(const View& content) const
{
    const auto scale = resolvedValue([](const ViewData& node) { return imageScaleValue(node); });
    return content.environment<platform::ui::ImageScaleKey>(platformImageScale(scale));
}

View TavosOnlyKeyboardTypeModifier::body(const View& content) const
{
    return content;
}

} // namespace vitrane::ui
