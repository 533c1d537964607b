#include "viewengine/containers/CustomView.h"

#include "platform/ui/description/View.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/containers/ViewContextAdapter.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

platform::ui::View CustomView::content(
    platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const
{
    const auto viewContext = context.environment<ViewContextAdapterKey>();
    if (viewContext)
        context.dependOn(*viewContext);
    context.dependOn(*settings);
    auto view = contentProvider_->complexView(data_, settings, viewContext);
    return applyCommonViewBehaviour(view, data_, contentProvider_, settings);
}

} // namespace vitrane::ui
