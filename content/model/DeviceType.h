#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "foundation/coding/Codable.h"

namespace vitrane::core {

// A device type of the product catalogue. Equal and hashed by both texts: device types key the
// settings' attract-loop map.
struct DeviceType {
    std::string code;
    std::string name;

    bool operator==(const DeviceType&) const = default;
    std::size_t hash() const;

    static const foundation::coding::RecordCoding<DeviceType>& coding();
};

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::DeviceType> {
    std::size_t operator()(const vitrane::core::DeviceType& type) const { return type.hash(); }
};
