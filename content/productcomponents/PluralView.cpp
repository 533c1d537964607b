#include "content/productcomponents/PluralView.h"

#include <utility>

#include "content/providers/PackageContentProvider.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

PluralView::PluralView(
    std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<PackageContentProvider> contentProvider, bool isPlural)
    : viewData_(viewData ? std::move(viewData) : std::make_shared<ui::ViewData>())
    , contentProvider_(std::move(contentProvider))
    , isPlural_(isPlural)
{
}

platform::ui::View PluralView::body(platform::ui::BodyContext& context) const
{
    context.dependOn(*viewData_);
    if (!contentProvider_)
        return platform::ui::EmptyView();
    const std::size_t position = isPlural_ ? 1 : 0;
    const auto& children = viewData_->views();
    auto chosen
        = children.size() > position && children[position] ? children[position] : std::make_shared<ui::ViewData>();
    return ui::compositeView(std::move(chosen), contentProvider_->contentProvider());
}

} // namespace vitrane::core
