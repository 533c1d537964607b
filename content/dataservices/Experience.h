#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "foundation/coding/Codable.h"

namespace vitrane::core {

// An experience a package can be set up for.
struct Experience {
    std::string expId;
    std::string name;
    bool leadWithAccessory = false;

    bool operator==(const Experience&) const = default;
    std::size_t hash() const;

    // Every key required.
    static const foundation::coding::RecordCoding<Experience>& coding();
};

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::Experience> {
    std::size_t operator()(const vitrane::core::Experience& experience) const { return experience.hash(); }
};
