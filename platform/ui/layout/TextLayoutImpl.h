#pragma once

// Pango inside of TextLayout, shared by the layout and the painter only.

#include <pango/pango.h>

#include "platform/ui/layout/TextLayout.h"

namespace platform::ui {

struct TextLayout::Impl {
    PangoLayout* layout = nullptr;
    Size size;
    double firstBaseline = 0;
    double lastBaseline = 0;
    int lines = 0;
    bool truncated = false;
    double scale = 1;
    // Where the layout's own left edge sits inside the measured width (centre or
    // trailing alignment of narrower lines).
    double offsetX = 0;

    ~Impl()
    {
        if (layout) {
            g_object_unref(layout);
        }
    }
};

} // namespace platform::ui
