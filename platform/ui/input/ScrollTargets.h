#pragma once

// Where a dragged scroll view comes to rest by the target behaviour in its environment. Internal
// to platform/ui.

#include <optional>

#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

struct Element;

// The content offset a scroll view settles on when a drag that started at offset `start` ends:
// the nearest page edge (at most one page from where the drag started) when it pages, the nearest
// leading edge of a child of its target layout when it is view-aligned; none when it scrolls
// freely or has nothing to align to.
std::optional<Point> settledScrollOffset(const Element& scrollView, Point start);

} // namespace platform::ui
