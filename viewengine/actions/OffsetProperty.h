#pragma once

#include <cstddef>
#include <optional>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// An offset that state changes can set per coordinate; an unset one leaves the node's own value.
struct OffsetProperty {
    std::optional<double> x;
    std::optional<double> y;

    bool operator==(const OffsetProperty&) const = default;
    std::size_t hashValue() const;

    // Absent or null gives unset; a present value that is no number fails the whole record.
    // Written only when set.
    static const foundation::coding::RecordCoding<OffsetProperty>& coding();
};

} // namespace vitrane::ui
