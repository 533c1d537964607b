#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"

namespace vitrane::core {

// A product of the back-end data: a package's hero products and accessories, preview choices.
struct Product {
    std::string name;
    std::string manufacturerPartNumber;
    std::string customClassCode;
    std::string customSubClassCode;
    std::string customPPNCode;

    // "<part number> - <name>", or the name alone without a part number.
    std::string displayName() const;
    // "<class>.<sub-class>", the dot written even when a code is empty.
    std::string classAndSubClassCode() const;
    // The class and sub-class codes that are not empty, joined with ".".
    std::string fullCustomSubClassCode() const;
    // The class, sub-class and PPN codes that are not empty, joined with ".".
    std::string fullCustomPPNCode() const;

    bool operator==(const Product&) const = default;
    std::size_t hash() const;

    static const foundation::coding::RecordCoding<Product>& coding();
};

// The products' part numbers, in order.
std::vector<std::string> partNumbers(const std::vector<Product>& products);

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::Product> {
    std::size_t operator()(const vitrane::core::Product& product) const { return product.hash(); }
};
