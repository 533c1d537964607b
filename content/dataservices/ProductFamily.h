#pragma once

#include <string>
#include <vector>

#include "foundation/coding/Codable.h"

namespace vitrane::core {

// One node of a country's product hierarchy with its sub-families.
struct ProductFamily {
    std::string code;
    std::string name;
    std::string type;
    std::vector<ProductFamily> subclasses;

    bool operator==(const ProductFamily&) const = default;

    // Every key required, at every level.
    static const foundation::coding::RecordCoding<ProductFamily>& coding();
};

} // namespace vitrane::core
