#include "platform/ui/render/PaintBounds.h"

#include <pango/pango.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/layout/TextLayout.h"

namespace platform::ui {

namespace {

// Smoothing reaches a pixel past an edge; at a point per pixel or more, a point covers it.
constexpr double smoothing = 1;

Rect widened(const Rect& r, double by)
{
    return {r.minX() - by, r.minY() - by, r.width() + 2 * by, r.height() + 2 * by};
}

} // namespace

std::optional<Rect> paintedBounds(const DisplayList::Item& item)
{
    if (const auto* f = std::get_if<DisplayList::Fill>(&item)) {
        return widened(f->path.boundingRect(), smoothing);
    }
    if (const auto* s = std::get_if<DisplayList::Stroke>(&item)) {
        const StrokeStyle& style = s->style;
        // A mitred corner reaches out up to half the line width times the miter limit; a
        // square cap half the width times the square root of two.
        const double reach = style.lineWidth / 2
            * std::max(style.lineJoin == LineJoin::miter ? std::max(1.0, style.miterLimit) : 1.0, 1.5);
        return widened(s->path.boundingRect(), std::isfinite(reach) ? std::abs(reach) + smoothing : 1e9);
    }
    if (const auto* t = std::get_if<DisplayList::Text>(&item)) {
        Rect bounds = t->bounds;
        if (PangoLayout* layout = t->layout ? t->layout->pangoLayout() : nullptr) {
            PangoRectangle ink;
            pango_layout_get_extents(layout, &ink, nullptr);
            const Rect inked{t->origin.x + t->layout->offsetX() + ink.x / double(PANGO_SCALE),
                t->origin.y + ink.y / double(PANGO_SCALE), ink.width / double(PANGO_SCALE),
                ink.height / double(PANGO_SCALE)};
            if (!inked.isEmpty()) {
                bounds = bounds.isEmpty() ? inked : bounds.unionWith(inked);
            }
        }
        return widened(bounds, 2 * smoothing);
    }
    if (const auto* i = std::get_if<DisplayList::Image>(&item)) {
        return widened(i->rect, smoothing);
    }
    if (const auto* n = std::get_if<DisplayList::NativeHost>(&item)) {
        return widened(n->rect, smoothing);
    }
    return std::nullopt;
}

} // namespace platform::ui
