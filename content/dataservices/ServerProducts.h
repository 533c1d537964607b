#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"

namespace vitrane::core {

// The server's answer to the product-hierarchy request of one geography.
struct ServerProducts {
    // One node of the hierarchy; its children nest to any depth. No child list and an empty one
    // are different values.
    struct ProductType {
        std::string title;
        std::string value;
        std::string code;
        std::optional<std::vector<ProductType>> dictionaries;

        // An item typed in by someone: no code and no children.
        static ProductType fromSelection(std::string selectionValue, std::string title);
        const std::string& selectionKey() const { return code; }
        const std::string& selectionValue() const { return value; }

        bool operator==(const ProductType&) const = default;
        std::size_t hash() const;

        static const foundation::coding::RecordCoding<ProductType>& coding();
    };

    std::optional<std::string> geo;
    std::vector<ProductType> products;

    bool operator==(const ServerProducts&) const = default;

    static const foundation::coding::RecordCoding<ServerProducts>& coding();
};

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::ServerProducts::ProductType> {
    std::size_t operator()(const vitrane::core::ServerProducts::ProductType& type) const { return type.hash(); }
};
