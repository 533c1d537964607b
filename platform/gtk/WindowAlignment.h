#pragma once

#include <optional>

#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform::gtk {

// Where a window sits on its screen: at an edge, in a corner or in the centre. Leading and
// trailing follow the layout direction (in right-to-left the leading edge is the right one).
enum class WindowAlignment {
    top,
    trailing,
    bottom,
    leading,
    topLeading,
    topTrailing,
    center,
    bottomLeading,
    bottomTrailing,
    none,
};

// Window placement works in desktop coordinates with the origin at the bottom-left corner of the
// main screen and y growing upwards; a frame's origin is its bottom-left corner. The X server
// counts from the top-left corner with y growing downwards; the two helpers at the end convert.

// The origin of a window of `window` size aligned on `screen` (the screen's whole frame): edges
// and corners touch the screen's edges, the centre (and none) sits 100 points above the exact
// vertical centre. Nothing is clamped: a window larger than the screen reaches beyond its edges.
// None for an alignment that depends on the direction when the direction is neither
// left-to-right nor right-to-left: such a window keeps its place.
std::optional<ui::Point> alignedOrigin(
    WindowAlignment alignment, ui::LayoutDirection direction, const ui::Rect& screen, ui::Size window);

// A screen's X11 frame (top-left origin) in placement coordinates, given the main screen's X11
// frame.
ui::Rect placementFrame(const ui::Rect& x11Screen, const ui::Rect& x11MainScreen);

// The X11 top-left corner of a window of `window` size whose placement origin is `origin`, given
// the main screen's X11 frame.
ui::Point x11TopLeft(ui::Point origin, ui::Size window, const ui::Rect& x11MainScreen);

} // namespace platform::gtk
