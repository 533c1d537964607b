#pragma once

#include <functional>
#include <memory>
#include <string>

#include "content/productcomponents/SelfCheckoutData.h"
#include "platform/ui/description/Component.h"
#include "viewengine/analytics/Interactable.h"

namespace vitrane::ui {
class ContentProvider;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class PackageContentProvider;
class SelfCheckoutManager;

// The view of a self-checkout node: the child of the manager's state (available, unavailable,
// loading; nothing when empty), the first two sliding in from the bottom edge. Each showing
// starts a check, the first one after the node's delay; a definite answer reports the node's
// first "displayedQRCode" event with the link's GUID. The manager is made from the factory the
// first time the view's identity is evaluated and lives as long as that identity. Main thread.
class SelfCheckoutView final : public platform::ui::Component, public ui::Interactable {
public:
    using ManagerFactory = std::function<std::shared_ptr<SelfCheckoutManager>()>;

    SelfCheckoutView(std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<ui::ViewData> availableViewData,
        std::shared_ptr<ui::ViewData> unavailableViewData, std::shared_ptr<ui::ViewData> loadingViewData,
        std::shared_ptr<PackageContentProvider> contentProvider, ManagerFactory makeManager);

    // For variation resolution (VariableCustomDataAccessor): the node's settings, all defaults when
    // they do not decode.
    const ui::ViewData& viewData() const { return *viewData_; }
    SelfCheckoutData data() const;
    const ui::ContentProvider& contentProvider() const;

    const std::shared_ptr<ui::ViewData>& availableViewData() const { return availableViewData_; }
    const std::shared_ptr<ui::ViewData>& unavailableViewData() const { return unavailableViewData_; }
    const std::shared_ptr<ui::ViewData>& loadingViewData() const { return loadingViewData_; }
    const std::shared_ptr<PackageContentProvider>& packageContentProvider() const { return contentProvider_; }

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "SelfCheckoutView"; }

    // The node's settings; all defaults when they do not decode.
    static SelfCheckoutData settingsOf(const ui::ViewData& node);

private:
    // A showing: a check after the resolved delay while loading, else at once.
    static void appeared(const std::shared_ptr<ui::ViewData>& node,
        const std::shared_ptr<PackageContentProvider>& provider, const std::shared_ptr<SelfCheckoutManager>& manager);

    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<ui::ViewData> availableViewData_;
    std::shared_ptr<ui::ViewData> unavailableViewData_;
    std::shared_ptr<ui::ViewData> loadingViewData_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
    ManagerFactory makeManager_;
};

} // namespace vitrane::core
