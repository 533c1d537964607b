#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/description/Component.h"
#include "storefinder/autostore/Store.h"

namespace vendrel::autostore {

class StoreFinderData;

// The texts a host gives the automatic finder, shown as they are.
class AutomaticStoreFinderViewData {
public:
    virtual ~AutomaticStoreFinderViewData() = default;
    virtual std::string sectionTitle() const = 0;
    virtual std::string imageUnavailableTitle() const = 0;
};

// A ready-made list section about the store near the device: the selected
// store's photograph, "No Stores Nearby" while there is neither a selected nor
// a closest store, or nothing. Its finder data is made when it first comes on
// show and kept while it stays there.
class AutomaticStoreFinderView final : public platform::ui::Component {
public:
    using MakeStoreData = std::function<std::shared_ptr<StoreFinderData>()>;

    // `selectedStore` is the view state's first value; `makeStoreData` makes the
    // finder data (StoreFinderData::make() when empty).
    explicit AutomaticStoreFinderView(std::shared_ptr<const AutomaticStoreFinderViewData> data,
        std::optional<Store> selectedStore = std::nullopt, MakeStoreData makeStoreData = {});

    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<const AutomaticStoreFinderViewData> data_;
    std::optional<Store> selectedStore_;
    MakeStoreData makeStoreData_;
};

} // namespace vendrel::autostore
