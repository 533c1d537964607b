#include "content/offers/OffersProviderView.h"

#include <utility>

#include "content/providers/PackageContentProvider.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

OffersProviderView::OffersProviderView(std::shared_ptr<OfferProviderManager> manager,
    std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<ui::ViewData> contentViewData,
    std::shared_ptr<PackageContentProvider> contentProvider)
    : manager_(std::move(manager))
    , viewData_(std::move(viewData))
    , contentViewData_(contentViewData ? std::move(contentViewData) : std::make_shared<ui::ViewData>())
    , contentProvider_(std::move(contentProvider))
{
}

platform::ui::View OffersProviderView::body(platform::ui::BodyContext& context) const
{
    if (viewData_)
        context.dependOn(*viewData_);
    return ui::compositeView(contentViewData_, contentProvider_->contentProvider());
}

} // namespace vitrane::core
