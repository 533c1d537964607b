#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "foundation/coding/Codable.h"

namespace vitrane::core {

// A content binding with the name shown for it. Its identity is `identifier`: equal and hashed by
// it alone.
struct BindingIdentifier {
    std::string displayName;
    std::string identifier;

    const std::string& id() const { return identifier; }
    bool operator==(const BindingIdentifier& other) const { return identifier == other.identifier; }

    // Both keys required texts.
    static const foundation::coding::RecordCoding<BindingIdentifier>& coding();
};

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::BindingIdentifier> {
    std::size_t operator()(const vitrane::core::BindingIdentifier& binding) const
    {
        return std::hash<std::string>{}(binding.identifier);
    }
};
