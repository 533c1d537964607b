#pragma once

#include <optional>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/render/Bitmap.h"
#include "platform/ui/render/DisplayList.h"

namespace platform::ui {

// Paints display lists with Cairo and Pango.
class Painter {
public:
    // A new bitmap of `size` points at `scale` pixels per point, filled with `background` first.
    static Bitmap paint(
        const DisplayList& list, Size size, double scale = 1, std::optional<Color> background = std::nullopt);
    // Paints over an existing bitmap (a window's back buffer), cleared to `background` (transparent when absent).
    static void paint(
        const DisplayList& list, Bitmap& target, double scale = 1, std::optional<Color> background = std::nullopt);
    // Paints the part of the list that falls on the top-left `pixels` of `target`, whose first
    // pixel lies at `origin` (pixels of the whole drawing): a piece of a larger drawing painted
    // again. That part is filled with `background` first (cleared when absent); its pixels come
    // out as the same pixels of a whole painting would.
    static void paintRegion(const DisplayList& list, Bitmap& target, double scale, Point origin, Size pixels,
        std::optional<Color> background = std::nullopt);
    // Paints onto a cairo context (a window's surface); `cairoContext` is a cairo_t*.
    static void paint(const DisplayList& list, void* cairoContext, double scale = 1);
};

} // namespace platform::ui
