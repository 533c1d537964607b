#pragma once

#include <cstddef>
#include <string>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// A token of a text (a ${name} placeholder, say) and the binding identifier whose content
// replaces it.
struct StringTokenBinding {
    std::string token;
    std::string bindingIdentifier;

    bool operator==(const StringTokenBinding&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<StringTokenBinding>& coding();
};

} // namespace vitrane::ui
