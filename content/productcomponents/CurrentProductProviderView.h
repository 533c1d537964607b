#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/description/Component.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class CurrentProductProviderManager;
class PackageContentProvider;

// A current-product node on the page: its first child (a blank node without one), centred, shown
// with the building provider scoped to the current product, or to the node's own product when no
// current product is known. Re-evaluated when the node or its manager changes.
class CurrentProductProviderView final : public platform::ui::Component {
public:
    CurrentProductProviderView(std::shared_ptr<CurrentProductProviderManager> manager,
        std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<PackageContentProvider> contentProvider);

    // The product identifier the child is shown with.
    std::optional<std::string> productIdentifier() const;

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "CurrentProductProviderView"; }

private:
    std::shared_ptr<CurrentProductProviderManager> manager_;
    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
};

} // namespace vitrane::core
