#pragma once

#include <cstddef>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"
#include "platform/ui/graphics/Gradient.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/UnitPointInfo.h"

namespace vitrane::ui {

// A colour at a position along a gradient (nominally 0...1).
struct GradientStop {
    foundation::UUID id = foundation::UUID::random();
    ColorInfo color;
    double location = 0;

    GradientStop() = default;
    // A stop with a new identity.
    GradientStop(ColorInfo color, double location)
        : color(std::move(color))
        , location(location)
    {
    }

    // The stop as drawn: its colour resolved (clear when it resolves to none), its location unchanged.
    platform::ui::GradientStop gradientStop(
        const ContentProvider& contentProvider, Appearance appearance = Appearance::light) const;

    bool operator==(const GradientStop&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<GradientStop>& coding();
};

// A linear gradient: a start and an end colour, the points it runs between and any number of
// stops in between.
struct GradientInfo {
    ColorInfo startColor;
    ColorInfo endColor;
    UnitPointInfo startPoint = UnitPointInfo::leading;
    UnitPointInfo endPoint = UnitPointInfo::trailing;
    std::vector<GradientStop> stops;

    // The stops the gradient is drawn with: the stored stops, then the start colour at 0 and the
    // end colour at 1, sorted stably by location. An explicit stop at 0 therefore comes before
    // the start colour, one at 1 before the end colour; locations outside 0...1 are kept.
    std::vector<GradientStop> sortedStops() const;

    // The gradient as drawn, from startPoint to endPoint.
    platform::ui::LinearGradient linearGradient(
        const ContentProvider& contentProvider, Appearance appearance = Appearance::light) const;

    bool operator==(const GradientInfo&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<GradientInfo>& coding();
};

} // namespace vitrane::ui
