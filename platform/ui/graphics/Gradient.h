#pragma once

#include <string>
#include <vector>

#include "platform/ui/graphics/Alignment.h"
#include "platform/ui/graphics/Color.h"

namespace platform::ui {

struct GradientStop {
    Color color;
    double location = 0; // 0...1 along the gradient

    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct Gradient {
    std::vector<GradientStop> stops;

    // Colours spread evenly from 0 to 1.
    static Gradient evenly(const std::vector<Color>& colors);

    friend bool operator==(const Gradient&, const Gradient&) = default;
    std::string description() const;
};

// A gradient along the line from startPoint to endPoint, both in the unit square of the filled shape's bounds.
struct LinearGradient {
    Gradient gradient;
    UnitPoint startPoint = UnitPoint::top();
    UnitPoint endPoint = UnitPoint::bottom();

    friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
    std::string description() const;
};

// A gradient in circles around center, from startRadius to endRadius (points).
struct RadialGradient {
    Gradient gradient;
    UnitPoint center = UnitPoint::center();
    double startRadius = 0;
    double endRadius = 0;

    friend bool operator==(const RadialGradient&, const RadialGradient&) = default;
    std::string description() const;
};

} // namespace platform::ui
