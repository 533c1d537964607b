#pragma once

#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/Path.h"
#include "platform/ui/graphics/Shape.h"

namespace vitrane::core {

// An arc of the circle centred in a rectangle, its radius half the rectangle's width less the
// inset. Angles are measured from 12 o'clock, clockwise on screen; `clockwise` false runs the arc
// counter-clockwise on screen from start to end (so 0° to 100° covers 260° of the circle).
struct Arc {
    platform::ui::Angle startAngle;
    platform::ui::Angle endAngle;
    bool clockwise = false;
    double insetAmount = 0;

    platform::ui::Path path(const platform::ui::Rect& rect) const;
    // A copy inset by `amount` more (for a stroke kept inside the bounds).
    Arc inset(double amount) const;
    // The same arc as a shape of the UI runtime (whose angles start at 3 o'clock).
    platform::ui::Shape shape() const;

    bool operator==(const Arc&) const = default;
};

} // namespace vitrane::core
