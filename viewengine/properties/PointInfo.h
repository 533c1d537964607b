#pragma once

#include <cstddef>

#include "foundation/coding/Codable.h"
#include "platform/ui/graphics/Geometry.h"

namespace vitrane::ui {

// A pair of lengths in points: a node's offset, a shadow's offset, an animation's starting offset.
struct PointInfo {
    double x = 0;
    double y = 0;

    // The same two numbers as a size (width x, height y).
    platform::ui::Size size() const { return {x, y}; }

    bool operator==(const PointInfo&) const = default;
    std::size_t hashValue() const;

    // Lenient per key, both always written.
    static const foundation::coding::RecordCoding<PointInfo>& coding();
};

} // namespace vitrane::ui
