#pragma once

#include <string>

#include "platform/ui/graphics/Alignment.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/Gradient.h"

namespace platform::ui {

// A conic gradient around `center` (in the unit square of the filled shape's bounds). The stops
// run from startAngle to endAngle; angles are measured from the rightward direction and grow
// clockwise on screen. The rest of the turn holds the last colour up to halfway across it and
// the first colour after that, so the seam sits opposite the gap.
struct AngularGradient {
    Gradient gradient;
    UnitPoint center = UnitPoint::center();
    Angle startAngle;
    Angle endAngle = Angle::fromDegrees(360);

    // The colour seen in the direction `degrees` (any turn).
    Color colorAt(double degrees) const;
    // Degrees from the start angle where the stops run out (0 ... 360) and where the first
    // colour takes over again.
    double span() const;
    double seam() const;

    friend bool operator==(const AngularGradient&, const AngularGradient&) = default;
    std::string description() const;
};

// The colour of a gradient's stops at a fraction 0 ... 1 (stops in any order; none gives clear).
Color gradientColor(const Gradient& gradient, double fraction);

} // namespace platform::ui
