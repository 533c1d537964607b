#include "viewengine/containers/CompositeView.h"

#include <string>
#include <utility>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/containers/ContainerSupport.h"
#include "viewengine/environment/ViewTreeEnvironment.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

CompositeView::CompositeView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
{
}

platform::ui::View CompositeView::body(platform::ui::BodyContext& context) const
{
    if (!data_)
        return platform::ui::EmptyView();
    context.dependOn(platform::ui::observing(*data_));
    auto settings = pageSettings(context, *data_);
    if (!settings)
        return platform::ui::EmptyView();
    context.dependOn(platform::ui::observing(*settings));
    return viewFactory(data_, contentProvider_).environment<CompositeSettingsKey>(std::move(settings));
}

platform::ui::View compositeView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return platform::ui::makeView<CompositeView>(std::move(data), std::move(contentProvider));
}

} // namespace vitrane::ui
