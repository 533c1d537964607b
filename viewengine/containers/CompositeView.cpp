#include "viewengine/containers/CompositeView.h"

#include <utility>

#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

platform::ui::View CompositeView::content(
    platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const
{
    context.dependOn(*settings);
    return viewFactory(data_, contentProvider_).environment<CompositeSettingsKey>(settings);
}

platform::ui::View compositeView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return platform::ui::makeView<CompositeView>(std::move(data), std::move(contentProvider));
}

} // namespace vitrane::ui
