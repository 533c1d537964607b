#include "viewengine/containers/ViewThatFitsView.h"

#include <utility>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/containers/ContainerSupport.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/Variation.h"
#include "viewengine/properties/AxisOptions.h"

namespace vitrane::ui {

platform::ui::View ViewThatFitsView::content(
    platform::ui::BodyContext& /*context*/, const std::shared_ptr<CompositeSettings>& settings) const
{
    const auto axes = axisSet(resolvedValue(*data_, &ViewData::viewThatFitsAxis, *contentProvider_));
    auto candidates = childViewsByPosition(*data_, contentProvider_);
    return applyCommonViewBehaviour(
        platform::ui::ViewThatFits(std::move(candidates), axes), data_, contentProvider_, settings);
}

} // namespace vitrane::ui
