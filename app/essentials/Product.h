#pragma once

#include <optional>
#include <string>

#include "foundation/coding/Codable.h"

namespace vitrane::app::essentials {

// One product of a planogram. The family names have no key of their own: only the product set
// fills them, for its hero product.
struct Product {
    std::string name;
    std::optional<std::string> family;
    std::optional<std::string> subFamily;
    std::string locale;
    std::string partNumber;
    std::string imageURL; // an address kept as text, coded under "imageUrl"
    std::optional<std::string> customClassCode;
    std::optional<std::string> customSubClassCode;
    std::optional<std::string> customItemParameterCode;

    // Identity in lists: the part number.
    const std::string& id() const { return partNumber; }

    // Every field (lists of products are coded, which compares them).
    bool operator==(const Product&) const = default;

    // Seven keys; the four texts required, the three codes optional and written only when present.
    static const foundation::coding::RecordCoding<Product>& coding();
};

} // namespace vitrane::app::essentials
