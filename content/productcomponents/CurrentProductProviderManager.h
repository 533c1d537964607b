#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/components/BindingIdentifier.h"
#include "content/model/Product.h"
#include "content/productcomponents/CurrentProductProviderData.h"
#include "content/providers/ComplexViewBuilders.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"

namespace platform {
struct Notification;
}
namespace vitrane::ui {
class ContentProvider;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class Package;
class PackageContentProvider;

// What a current-product node knows: which product its part of the page is about, the products
// it chooses among and the fixed device shown for comparison. One per node (by its state key),
// kept in a process-wide table until its package closes; showing the node again hands it the
// newest content provider. Nothing is cached: every answer reads the package afresh. Main thread.
class CurrentProductProviderManager : public PackageViewManagers<CurrentProductProviderManager>,
                                      public platform::ObservableObject,
                                      public std::enable_shared_from_this<CurrentProductProviderManager> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    static constexpr const char* compareToDeviceIdentifier = "brellan.brellan11";

    // The node's manager, made on first request; a manager found is pointed at this provider.
    static std::shared_ptr<CurrentProductProviderManager> shared(
        const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData);
    // Whether the manager serves the package (by its manifest's identifier); removeManagers()
    // drops such managers when the package closes.
    bool belongsTo(const Package& package) const;

    CurrentProductProviderManager(
        Passkey, std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<ui::ViewData> viewData);

    const std::string& compareToDevice() const { return compareToDevice_; }
    const std::shared_ptr<PackageContentProvider>& contentProvider() const { return contentProvider_; }
    const std::shared_ptr<ui::ViewData>& viewData() const { return viewData_; }
    // The node's settings; all defaults when they do not read.
    CurrentProductProviderData data() const;

    // The product the bound text names ("class.subclass.ppn"), else the package's first hero product.
    std::optional<Product> currentProduct() const;
    // One entry per sub-dictionary of the products dictionary.
    std::vector<BindingIdentifier> products() const;
    // The identifier among the products that names the current product: the class code, then
    // class and subclass, then all three codes; without products the product's joined codes.
    std::optional<std::string> currentProductIdentifier() const;

    // A changed environment value the current product's binding reads re-renders the nodes that
    // name this provider ("contentProviderUpdated" with the node's state key).
    void handleCustomContentUpdate(const platform::Notification& notification) const;

private:
    void subscribe();
    const ui::ContentProvider& face() const;

    std::string compareToDevice_ = compareToDeviceIdentifier;
    std::shared_ptr<PackageContentProvider> contentProvider_;
    std::shared_ptr<ui::ViewData> viewData_;
    std::vector<platform::AnyCancellable> cancellables_;
};

} // namespace vitrane::core
