#include "viewengine/containers/PageTabView.h"

#include <utility>
#include <vector>

#include "platform/ui/controls/TabView.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

PageTabView::PageTabView(
    std::shared_ptr<ViewData> viewData, std::shared_ptr<ContentProvider> contentProvider, int currentPage)
    : viewData_(std::move(viewData))
    , contentProvider_(std::move(contentProvider))
    , initialPage_(currentPage)
{
}

platform::ui::View PageTabView::body(platform::ui::BodyContext& context) const
{
    if (!viewData_)
        return platform::ui::EmptyView();
    context.dependOn(*viewData_);
    const auto currentPage = context.state<int>(initialPage_);
    const auto settings = context.environment<CompositeSettingsKey>();
    platform::ui::View content = platform::ui::EmptyView();
    if (!viewData_->views().empty()) {
        std::vector<platform::ui::View> pages;
        for (const auto& child : viewData_->views())
            pages.push_back(
                child ? viewFactory(child, contentProvider_) : platform::ui::View(platform::ui::EmptyView()));
        content = platform::ui::PagedView(currentPage.binding(), std::move(pages));
    }
    return applyCommonViewBehaviour(content, viewData_, contentProvider_, settings);
}

} // namespace vitrane::ui
