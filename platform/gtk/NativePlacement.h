#pragma once

#include <memory>
#include <vector>

#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/render/DisplayList.h"

namespace platform::gtk {

// Where a window shows one piece of native content: the view's frame, mapped
// by the transforms around it, inside the clips around it.
struct NativePlacement {
    std::shared_ptr<ui::NativeHostContent> content;
    ui::Rect frame; // the view's frame, before `transform`
    ui::AffineTransform transform; // maps the frame into the window
    ui::Rect visible; // the part of the window it may cover (clips and window edges), never empty
    double opacity = 1; // the product of the layers around it
};

// The native content of a display list in paint order, with where each shows.
// Content clipped away entirely is left out. Clips count by their bounding boxes.
std::vector<NativePlacement> nativePlacements(const ui::DisplayList& list, ui::Size window);

} // namespace platform::gtk
