#pragma once

#include <optional>
#include <string>

#include "platform/ui/description/Component.h"
#include "storefinder/autostoreui/Bindings.h"

namespace vendrel::autostoreui {

// The closest store as a card: its photograph leading, its title and facts
// trailing, on a faintly lit rounded panel. Nothing (no space) without a
// response or a closest store.
class ClosestStoreView_zudOS final : public platform::ui::Component {
public:
    explicit ClosestStoreView_zudOS(ResponseBinding storeResponse);
    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    ResponseBinding storeResponse_;
};

// The store's photograph, at most 500 wide, filling its frame; a progress
// indicator until it arrives (and after a failure). Nothing without an address.
class StoreImage_zudOS final : public platform::ui::Component {
public:
    explicit StoreImage_zudOS(std::optional<autostore::Store> store);
    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::optional<autostore::Store> store_;
};

// The store's name ("Unknown Store Name" without a store) and number.
class StoreTitle final : public platform::ui::Component {
public:
    explicit StoreTitle(std::optional<autostore::Store> store);
    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::optional<autostore::Store> store_;
};

// Three elements for the enclosing stack: the distance, place and coordinates;
// a spacer; the additional information under its heading when present.
class StoreInfo final : public platform::ui::Component {
public:
    explicit StoreInfo(std::optional<autostore::Store> store);
    platform::ui::View body(platform::ui::BodyContext& context) const override;

    // Six decimals and a "." whatever the process's locale ("%lf" in the C locale).
    static std::string coordinateText(double degrees);

private:
    std::optional<autostore::Store> store_;
};

} // namespace vendrel::autostoreui
