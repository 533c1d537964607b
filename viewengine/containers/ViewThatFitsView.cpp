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

ViewThatFitsView::ViewThatFitsView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
{
}

platform::ui::View ViewThatFitsView::body(platform::ui::BodyContext& context) const
{
    context.dependOn(platform::ui::observing(*data_));
    auto settings = pageSettings(context, *data_);
    if (!settings)
        return platform::ui::EmptyView();
    const auto axes = axisSet(resolvedValue(*data_, &ViewData::viewThatFitsAxis, *contentProvider_));
    auto childProvider = childContentProvider(*data_, contentProvider_);
    auto candidates = childrenByPosition(
        *data_, [&](std::shared_ptr<ViewData> child) { return childView(std::move(child), childProvider); });
    return applyCommonViewBehaviour(
        platform::ui::ViewThatFits(std::move(candidates), axes), data_, contentProvider_, settings);
}

} // namespace vitrane::ui
