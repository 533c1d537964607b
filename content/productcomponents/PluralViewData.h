#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "content/components/BindingIdentifier.h"
#include "foundation/coding/Codable.h"
#include "viewengine/node/Variation.h"

namespace vitrane::core {

// The settings of a plural view node: which collection entry to inspect and, for a collection
// without product bindings, the bindings to count. Read leniently key by key; only a payload that
// is not a JSON object fails. Writes all three keys.
struct PluralViewData {
    std::vector<BindingIdentifier> bindingIdentifiers;
    std::string collectionEntryIdentifier;
    std::vector<ui::Variation<PluralViewData>> variations;

    // Made once, on first use, from any thread; equal to a default-made record.
    static const PluralViewData& defaultValue();

    bool operator==(const PluralViewData&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<PluralViewData>& coding();
};

} // namespace vitrane::core
