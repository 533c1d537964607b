#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"
#include "viewengine/node/Variation.h"

namespace vitrane::core {

// The settings of an offers-provider node: the collection entry whose items name the capacity
// options, the entries whose values label the two payment types, and variations of itself. Read
// leniently key by key; only a payload that is not a JSON object fails. Always writes all four keys.
struct OfferProviderData {
    std::string capacityCollectionEntryIdentifier;
    std::string payMonthlyLabel;
    std::string payInFullLabel;
    std::vector<ui::Variation<OfferProviderData>> variations;

    // Three empty texts and no variations; made once, on first use, from any thread.
    static const OfferProviderData& defaultValue();

    bool operator==(const OfferProviderData&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<OfferProviderData>& coding();
};

} // namespace vitrane::core
