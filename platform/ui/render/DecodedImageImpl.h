#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <utility>
#include <vector>

#include "platform/ui/render/DecodedImage.h"

namespace platform::ui {

struct DecodedImage::Impl {
    cairo_surface_t* surface = nullptr; // raster, ARGB32 premultiplied
    RsvgHandle* svg = nullptr; // vector
    Size size;
    std::optional<ImageError> error;
    // Copies resampled to the pixel sizes the picture is drawn at, so repeated
    // frames copy pixels instead of filtering them again. Main thread.
    mutable std::vector<std::pair<std::pair<int, int>, cairo_surface_t*>> resampled;

    cairo_surface_t* resampledSurface(int width, int height) const
    {
        for (const auto& [size, copy] : resampled) {
            if (size.first == width && size.second == height) {
                return copy;
            }
        }
        cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(copy);
        cairo_scale(cr, width / size.width, height / size.height);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        if (resampled.size() >= 4) {
            cairo_surface_destroy(resampled.front().second);
            resampled.erase(resampled.begin());
        }
        resampled.push_back({{width, height}, copy});
        return copy;
    }

    ~Impl()
    {
        for (auto& entry : resampled) {
            cairo_surface_destroy(entry.second);
        }
        if (surface) {
            cairo_surface_destroy(surface);
        }
        if (svg) {
            g_object_unref(svg);
        }
    }
};

} // namespace platform::ui
