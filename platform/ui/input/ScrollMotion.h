#pragma once

// How scrolled content moves by itself between a person's events: a wheel notch's glide to where
// the notch takes it, and the coasting after a flick, slowing down until it rests, with the
// rebound at an edge it may pass. Pure functions of time, so that every frame shows exactly where
// the motion is at that moment. Internal to platform/ui.

namespace platform::ui {

// How far one notch of a mouse wheel moves content showing `visibleLength` points along that
// axis: more for a larger view, less than in proportion (the two-thirds power of the length).
double wheelNotchDistance(double visibleLength);

// A notch's glide takes this long, whatever its distance, and starts again from where the content
// shows when another notch comes.
inline constexpr double wheelGlideDuration = 0.2;

// How far a glide started `elapsed` seconds ago has come: 0 at the start, 1 at its end, fast at
// first and slowing into the end.
double wheelGlideProgress(double elapsed);

// Where a glide from `from` to `to` shows at `progress` (0 to 1, as wheelGlideProgress gives it):
// on its way, a whole number of points from where it started, rounded towards the start (every
// frame then moves the content by whole pixels, which a window moves instead of painting them
// again, and the glide never passes its end); at its end, exactly `to`.
double wheelGlideOffset(double from, double to, double progress);

// Content coasting along one axis after it was flicked at `velocity` points a second from
// `origin`, within [0, maximum]. It slows down exponentially; at an edge it stops, or, where it
// `bounces`, runs on past the edge a little and springs back.
struct Coast {
    double origin = 0;
    double velocity = 0;
    double maximum = 0;
    bool bounces = false;

    struct Position {
        double offset = 0; // within [0, maximum]
        double overscroll = 0; // past the edge the offset stands on (towards larger offsets: > 0)
        bool resting = false;
    };
    // Where it shows `elapsed` seconds after the flick.
    Position at(double elapsed) const;
};

} // namespace platform::ui
