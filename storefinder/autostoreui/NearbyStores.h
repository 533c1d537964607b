#pragma once

#include "platform/ui/description/Component.h"
#include "storefinder/autostoreui/Bindings.h"

namespace vendrel::autostoreui {

// One card of the nearby list: the store's name, number, place and distance,
// and a button that makes it the closest store.
class NearbyStoreView final : public platform::ui::Component {
public:
    NearbyStoreView(ResponseBinding storeResponse, autostore::Store store);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

    // Moves the closest store to the head of the list and makes this card's
    // store the closest one, in three writes through the binding. Without a
    // closest store, a list or this store in it: one printed line, no change.
    void selectStore() const;

    // The id of the card's button, for finding it on screen.
    static std::string buttonId(const autostore::Store& store);

private:
    ResponseBinding storeResponse_;
    autostore::Store store_;
};

// The heading "Other Stores Nearby" and one card per further store, while the
// response holds a list (an empty list shows the heading alone).
class NearbyStores final : public platform::ui::Component {
public:
    explicit NearbyStores(ResponseBinding storeResponse);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    ResponseBinding storeResponse_;
};

} // namespace vendrel::autostoreui
