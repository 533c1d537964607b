#pragma once

#include <cairo.h>

#include "platform/ui/render/Bitmap.h"

namespace platform::ui {

struct Bitmap::Impl {
    cairo_surface_t* surface = nullptr;

    explicit Impl(cairo_surface_t* s)
        : surface(s)
    {
    }
    ~Impl()
    {
        if (surface) {
            cairo_surface_destroy(surface);
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
};

} // namespace platform::ui
