#pragma once

#include <optional>
#include <string>

#include "foundation/coding/Codable.h"

namespace vitrane::core {

// The back end's answer to a self-checkout request. Read strictly: a missing or mistyped
// required key fails the whole answer. Writes the four keys in order, "guid" only when present.
struct SelfCheckoutStatus {
    bool storeSelfCheckoutStatus = false;
    bool inventoryStatus = false;
    std::string url;
    std::optional<std::string> guid;

    bool operator==(const SelfCheckoutStatus&) const = default;

    static const foundation::coding::RecordCoding<SelfCheckoutStatus>& coding();
};

} // namespace vitrane::core
