#include "viewengine/containers/NodeView.h"

#include <utility>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/containers/ContainerSupport.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

NodeView::NodeView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
{
}

platform::ui::View NodeView::body(platform::ui::BodyContext& context) const
{
    if (!data_)
        return platform::ui::EmptyView();
    context.dependOn(*data_);
    const auto settings = pageSettings(context, *data_);
    if (!settings)
        return platform::ui::EmptyView();
    return content(context, settings);
}

CascadingNodeView::CascadingNodeView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::shared_ptr<CascadeAnimationController> cascadeAnimationController)
    : NodeView(std::move(data), std::move(contentProvider))
    , cascadeAnimationController_(std::move(cascadeAnimationController))
{
}

} // namespace vitrane::ui
