#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "platform/ui/render/DecodedImage.h"

namespace platform::ui {

struct DecodedImage::Impl {
    cairo_surface_t* surface = nullptr; // raster, ARGB32 premultiplied
    RsvgHandle* svg = nullptr; // vector
    Size size;
    std::optional<ImageError> error;

    ~Impl()
    {
        if (surface) {
            cairo_surface_destroy(surface);
        }
        if (svg) {
            g_object_unref(svg);
        }
    }
};

} // namespace platform::ui
