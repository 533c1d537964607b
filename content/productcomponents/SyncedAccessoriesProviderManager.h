#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/productcomponents/SyncedAccessoriesProviderData.h"
#include "content/providers/ComplexViewBuilders.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::ui {
class ContentProvider;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class Package;
class PackageContentProvider;

// What a synced-accessories node lists: the part numbers of the accessories synced to the shown
// package, in the package's order (duplicates and empty ones kept), refreshed on the main queue
// whenever the package's accessory list changes. One per node, kept in a process-wide table under
// the node's state key until its package closes; every request hands it the newest content
// provider. Main thread only.
class SyncedAccessoriesProviderManager : public PackageViewManagers<SyncedAccessoriesProviderManager>,
                                         public platform::ObservableObject,
                                         public std::enable_shared_from_this<SyncedAccessoriesProviderManager> {
    struct Key {
        explicit Key() = default;
    };

public:
    // The node's manager. One found in the table is pointed at this provider and subscribes
    // afresh (its list follows on the next main-queue turn); a new one reads the package's list
    // at once, subscribes and is stored.
    static std::shared_ptr<SyncedAccessoriesProviderManager> shared(
        std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<ui::ViewData> viewData);
    // Whether the manager serves the package (by its manifest's identifier); removeManagers()
    // drops such managers when the package closes.
    bool belongsTo(const Package& package) const;

    SyncedAccessoriesProviderManager(
        Key, std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<ui::ViewData> viewData);

    platform::Published<std::vector<std::string>> syncedAccessoriesMPNs{this};

    const std::shared_ptr<PackageContentProvider>& packageContentProvider() const { return contentProvider_; }
    // The node the manager was made for; later requests never replace it.
    const std::shared_ptr<ui::ViewData>& node() const { return viewData_; }

    // The settings as a custom-data accessor reads them (variations not applied): the node's
    // record, else the default record.
    const ui::ViewData& viewData() const { return *viewData_; }
    SyncedAccessoriesProviderData customData() const;
    const ui::ContentProvider& contentProvider() const;

    // (Re)subscribes to the package's accessory list, delivered on the main queue; the earlier
    // subscription ends. The subscription holds the manager weakly.
    void observeAccessories();
    // Sets the list from the package's accessories; always assigns, so observers hear of it even
    // when nothing changed.
    void updateAccessoryPartNumbers();

private:
    std::shared_ptr<PackageContentProvider> contentProvider_;
    const std::shared_ptr<ui::ViewData> viewData_;
    platform::AnyCancellable accessoriesListener_;
};

} // namespace vitrane::core
