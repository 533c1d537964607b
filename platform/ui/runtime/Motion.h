#pragma once

// What is moving in the live tree: values on their way from what was shown to a new target,
// views coming in or going out with their transitions, and views that take over the geometry of
// a matched view. Drawing reads the values at a time; the runtime starts and ends them.
// Internal to platform/ui.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/description/Modifier.h"
#include "platform/ui/graphics/Animation.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/Transition.h"

namespace platform::ui {

struct Element;

using MotionValue = std::array<double, 4>;

// One value on its way from `from` to `to`.
struct Track {
    MotionValue from{};
    MotionValue to{};
    Animation animation = Animation::standard();
    double start = 0;
    double duration = 0;
    // A spring that took over a running value blends out of it over its blend duration.
    std::shared_ptr<const Track> previous;

    // A track from what `running` shows now (or `from` when nothing runs) to `to`.
    static Track make(MotionValue from, MotionValue to, const Animation& animation, double now, const Track* running);
    MotionValue value(double now) const;
    bool finished(double now) const;
};

// The values of a view that can animate.
// (`contentOffset` is a scroll view's, moved by layout on every frame, not only drawn.)
enum class MotionProperty : std::uint8_t {
    frame,
    opacity,
    scale,
    rotation,
    cornerRadius,
    blur,
    color,
    contentOffset,
    count
};

// A view coming in (the effect fades away) or going out (the effect grows).
struct TransitionMotion {
    Transition transition;
    bool insertion = true;
    Animation animation = Animation::standard();
    double start = 0;
    double duration = 0;

    // How far out the view is: 1 all the way out, 0 in place.
    double amount(double now) const;
    bool finished(double now) const;
};

struct Motion {
    std::array<std::optional<Track>, static_cast<std::size_t>(MotionProperty::count)> tracks;
    std::optional<TransitionMotion> transition;
    // Matched geometry: the view is drawn as if its frame were this track's rectangle.
    std::optional<Track> geometry;
    MatchedGeometryProperties geometryProperties = MatchedGeometryProperties::frame;
    UnitPoint geometryAnchor = UnitPoint::center();
    // A view being removed: where its parent was when it left (its frames stay as they were).
    Point departedFrom;

    std::optional<Track>& track(MotionProperty p) { return tracks[static_cast<std::size_t>(p)]; }
    const std::optional<Track>& track(MotionProperty p) const { return tracks[static_cast<std::size_t>(p)]; }
    // Drops what has come to rest; returns whether anything still moves.
    bool settle(double now);
};

// The value of a property as drawn at `now`: the running track's value, else `target`.
MotionValue presentedValue(const Element& e, MotionProperty p, const MotionValue& target, double now);
double presentedScalar(const Element& e, MotionProperty p, double target, double now);
// The frame as drawn at `now`.
Rect presentedFrame(const Element& e, double now);

MotionValue toMotionValue(const Rect& r);
Rect toRect(const MotionValue& v);
MotionValue toMotionValue(const Color& c);
Color toColor(const MotionValue& v);

// The transform that draws a view laid out in `frame` as if it were laid out in `shown`,
// taking only the position or the size when `properties` says so.
AffineTransform geometryTransform(
    const Rect& frame, const Rect& shown, MatchedGeometryProperties properties, UnitPoint anchor);

} // namespace platform::ui
