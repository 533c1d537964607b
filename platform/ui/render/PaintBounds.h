#pragma once

// Internal to platform/ui/render.

#include <optional>

#include "platform/ui/render/DisplayList.h"

namespace platform::ui {

// Where a drawing command can touch pixels, in its own coordinates, a little wider than its
// shape for smoothed edges, wide strokes and glyphs reaching past their line; none for the
// commands that open or close a scope.
std::optional<Rect> paintedBounds(const DisplayList::Item& item);

} // namespace platform::ui
