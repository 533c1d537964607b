#pragma once

#include <memory>
#include <string>

#include "platform/ui/description/Component.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class OfferProviderManager;
class PackageContentProvider;

// An offers-provider node on the page: its content node (the first child, or a blank node) shown
// with the page's provider. It keeps the package's offer manager alive while it is shown; the
// offers entries the content binds to come from the provider the builder registered for the node.
class OffersProviderView final : public platform::ui::Component {
public:
    OffersProviderView(std::shared_ptr<OfferProviderManager> manager, std::shared_ptr<ui::ViewData> viewData,
        std::shared_ptr<ui::ViewData> contentViewData, std::shared_ptr<PackageContentProvider> contentProvider);

    const std::shared_ptr<OfferProviderManager>& manager() const { return manager_; }
    const std::shared_ptr<ui::ViewData>& contentViewData() const { return contentViewData_; }

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "OffersProviderView"; }

private:
    std::shared_ptr<OfferProviderManager> manager_;
    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<ui::ViewData> contentViewData_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
};

} // namespace vitrane::core
