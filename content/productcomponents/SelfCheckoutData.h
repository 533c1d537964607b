#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "content/components/BindingIdentifier.h"
#include "content/productcomponents/SelfCheckoutModel.h"
#include "foundation/coding/Codable.h"
#include "viewengine/actions/Action.h"
#include "viewengine/node/Variation.h"

namespace vitrane::core {

// The settings of a self-checkout node. Read leniently key by key (a missing, null or mistyped
// key, or a "mockState" naming no state, keeps its default); only a payload that is not a JSON
// object fails. Writes all twelve keys, "collectionEntryIdentifier" only when present. The
// bindings, omit list, action lists and "url" are carried but not acted on.
struct SelfCheckoutData {
    // Any state but empty is shown at once and no request is made.
    SelfCheckoutModel::State mockState = SelfCheckoutModel::State::empty;
    std::vector<BindingIdentifier> bindingIdentifiers;
    std::vector<std::string> omitList;
    std::vector<ui::Action> onExpandActions;
    std::vector<ui::Action> onCollapseActions;
    std::string url;
    // The collection entry whose items name the part numbers.
    std::optional<std::string> collectionEntryIdentifier;
    bool isSelfCheckoutEnabled = true;
    bool isInventoryCheckEnabled = true;
    std::string urlType;
    // Seconds before the first check of a view (the key keeps its stored spelling).
    double delayBeforeDispalay = 0.5;
    std::vector<ui::Variation<SelfCheckoutData>> variations;

    // Made once, on first use, from any thread; equal to a default-made record.
    static const SelfCheckoutData& defaultValue();

    bool operator==(const SelfCheckoutData&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<SelfCheckoutData>& coding();
};

} // namespace vitrane::core
