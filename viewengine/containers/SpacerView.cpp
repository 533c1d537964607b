#include "viewengine/containers/SpacerView.h"

#include <utility>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/containers/ContainerSupport.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/ColorInfo.h"

namespace vitrane::ui {

std::optional<platform::ui::Color> resolvedNodeColor(const ViewData& node, const ContentProvider& contentProvider)
{
    return resolvedValue(
        node, [&](const ViewData& each) { return each.color().color(contentProvider); }, contentProvider);
}

platform::ui::View SpacerView::content(
    platform::ui::BodyContext& /*context*/, const std::shared_ptr<CompositeSettings>& settings) const
{
    platform::ui::View spacer
        = platform::ui::Spacer(resolvedValue(*data_, &ViewData::minSpacerLength, *contentProvider_));
    if (const auto color = resolvedNodeColor(*data_, *contentProvider_))
        spacer = spacer.background(platform::ui::View(*color), platform::ui::Alignment::center());
    return applyCommonViewBehaviour(spacer, data_, contentProvider_, settings);
}

platform::ui::View DividerView::content(
    platform::ui::BodyContext& /*context*/, const std::shared_ptr<CompositeSettings>& settings) const
{
    const auto color = resolvedNodeColor(*data_, *contentProvider_).value_or(platform::ui::Color::black());
    auto divider = platform::ui::Divider().background(
        platform::ui::View(color).ignoresSafeArea(platform::ui::EdgeSet::all()), platform::ui::Alignment::center());
    return applyCommonViewBehaviour(divider, data_, contentProvider_, settings);
}

} // namespace vitrane::ui
