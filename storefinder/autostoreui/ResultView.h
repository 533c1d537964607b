#pragma once

#include <memory>

#include "platform/ui/description/Component.h"
#include "storefinder/autostoreui/Bindings.h"

namespace vendrel::autostore {
class StoreManager;
}

namespace vendrel::autostoreui {

// The search result: the closest-store card and the nearby list in a scroll
// view while a response is present. When it comes on show without a response
// it searches once and selects the closest store found; every later change of
// the response selects its closest store.
class ResultView final : public platform::ui::Component {
public:
    ResultView(std::shared_ptr<autostore::StoreManager> storeManager, ResponseBinding storeResponse,
        SelectedStoreBinding selectedStore);
    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<autostore::StoreManager> storeManager_;
    ResponseBinding storeResponse_;
    SelectedStoreBinding selectedStore_;
};

// "Reset": searches again and replaces the response (nothing without a manager).
class ResetButton final : public platform::ui::Component {
public:
    ResetButton(std::shared_ptr<autostore::StoreManager> storeManager, ResponseBinding storeResponse);
    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<autostore::StoreManager> storeManager_;
    ResponseBinding storeResponse_;
};

} // namespace vendrel::autostoreui
