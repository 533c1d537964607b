#include "content/productcomponents/CurrentProductProviderView.h"

#include "content/productcomponents/CurrentProductProviderManager.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

CurrentProductProviderView::CurrentProductProviderView(std::shared_ptr<CurrentProductProviderManager> manager,
    std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<PackageContentProvider> contentProvider)
    : manager_(std::move(manager))
    , viewData_(std::move(viewData))
    , contentProvider_(std::move(contentProvider))
{
}

std::optional<std::string> CurrentProductProviderView::productIdentifier() const
{
    if (auto current = manager_->currentProductIdentifier(); current && !current->empty())
        return current;
    const auto& provider = manager_->contentProvider();
    return provider ? provider->productIdentifierFor(*viewData_) : std::nullopt;
}

platform::ui::View CurrentProductProviderView::body(platform::ui::BodyContext& context) const
{
    context.dependOn(*viewData_);
    context.dependOn(*manager_);
    const auto& children = viewData_->views();
    auto child = !children.empty() && children.front() ? children.front() : std::make_shared<ui::ViewData>();
    PackageContentProvider::Configuration configuration;
    configuration.productIdentifier = productIdentifier();
    const auto scoped = contentProvider_->configuredContentProvider(contentProvider_, configuration);
    return platform::ui::VStack(platform::ui::HorizontalAlignment::center, std::nullopt,
        {ui::compositeView(std::move(child), scoped->contentProvider())});
}

} // namespace vitrane::core
