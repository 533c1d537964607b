#pragma once

#include <cstddef>
#include <string_view>

#include "foundation/coding/Codable.h"

namespace platform::ui {
class Shape;
}

namespace vitrane::ui {

// The shape a node whose clipping is on is clipped to, and whether the edge is antialiased.
struct ClipStyle {
    enum class ClipShape { rectangle, capsule, circle, ellipse };
    friend constexpr auto rawValues(ClipShape)
    {
        return foundation::rawValueTable<ClipShape>({{ClipShape::rectangle, "Rectangle"},
            {ClipShape::capsule, "Capsule"}, {ClipShape::circle, "Circle"}, {ClipShape::ellipse, "Ellipse"}});
    }

    ClipShape clippingShape = ClipShape::rectangle;
    bool antialiased = true;

    // The shared default: a rectangle, antialiased.
    static const ClipStyle& defaultValue();

    bool operator==(const ClipStyle&) const = default;
    std::size_t hashValue() const;

    // Lenient per key; each written only when it differs from the default.
    static const foundation::coding::RecordCoding<ClipStyle>& coding();
};

inline std::string_view displayName(ClipStyle::ClipShape shape)
{
    return foundation::rawValue(shape);
}

// The shape to clip to; the capsule has continuous corners.
platform::ui::Shape anyShape(ClipStyle::ClipShape shape);

} // namespace vitrane::ui
