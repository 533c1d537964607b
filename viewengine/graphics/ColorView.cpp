#include "viewengine/graphics/ColorView.h"

#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataBackground.h"
#include "viewengine/properties/BlurEffectStyle.h"

namespace vitrane::ui {

platform::ui::View ColorView::body(platform::ui::BodyContext& context) const
{
    const auto settings = observe(context);
    const Appearance systemColorScheme = environmentAppearance(context);
    platform::ui::View content;
    if (resolvedValue(*this, &ViewData::useBlur)) {
        const Appearance scheme
            = colorScheme(resolvedValue(*this, &ViewData::blurEffectStyle)).value_or(systemColorScheme);
        content
            = platform::ui::View(platform::ui::Color::clear())
                  .background(platform::ui::makeView<VisualEffectView>(
                      VisualEffectView::titlebarMaterial, VisualEffectView::behindWindowBlending))
                  .environment<platform::ui::ColorSchemeKey>(
                      scheme == Appearance::dark ? platform::ui::ColorScheme::dark : platform::ui::ColorScheme::light);
    } else {
        content = backgroundView(data(), contentProvider(), systemColorScheme);
    }
    return reportingAppearance(withCommonBehaviour(content, settings));
}

VisualEffectView::VisualEffectView(int material, int blendingMode)
    : material_(material)
    , blendingMode_(blendingMode)
{
}

platform::ui::View VisualEffectView::body(platform::ui::BodyContext&) const
{
    return platform::ui::View(platform::ui::Color::material(
        material_ == titlebarMaterial ? platform::ui::Material::titlebar : platform::ui::Material::regular));
}

std::string VisualEffectView::arguments() const
{
    return "material: " + std::to_string(material_) + ", blendingMode: " + std::to_string(blendingMode_);
}

} // namespace vitrane::ui
