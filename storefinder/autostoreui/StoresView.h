#pragma once

#include <memory>

#include "platform/ui/description/Component.h"
#include "storefinder/autostore/StoreSearchConfiguration.h"
#include "storefinder/autostoreui/Bindings.h"

namespace platform {
class LocationProvider;
}
namespace vendrel::autostore {
class StoreManager;
}

namespace vendrel::autostoreui {

// The store finder's screen: a reset row at the top trailing corner above the
// search result. Each construction makes a new store manager from the
// configuration (on the given location provider, else the system's); the
// screen keeps the search response, the caller the selected store.
class StoresView final : public platform::ui::Component {
public:
    StoresView(autostore::StoreSearchConfiguration configuration, SelectedStoreBinding selectedStore,
        std::shared_ptr<platform::LocationProvider> locationProvider = {});

    platform::ui::View body(platform::ui::BodyContext& context) const override;

    const std::shared_ptr<autostore::StoreManager>& storeManager() const { return storeManager_; }
    const SelectedStoreBinding& selectedStore() const { return selectedStore_; }

private:
    std::shared_ptr<autostore::StoreManager> storeManager_;
    SelectedStoreBinding selectedStore_;
};

} // namespace vendrel::autostoreui
