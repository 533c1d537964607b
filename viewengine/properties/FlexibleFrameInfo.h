#pragma once

#include <cstddef>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// The minimum, maximum and ideal width and height of a node's flexible frame; a negative value
// (-1 when not given) leaves that bound unset.
struct FlexibleFrameInfo {
    double minWidth = -1;
    double maxWidth = -1;
    double minHeight = -1;
    double maxHeight = -1;
    double idealWidth = -1;
    double idealHeight = -1;

    bool operator==(const FlexibleFrameInfo&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<FlexibleFrameInfo>& coding();
};

} // namespace vitrane::ui
