#pragma once

#include "platform/ui/description/NativeHost.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::gtk {

// Native content that a window shows as a GTK widget at its view's frame (web
// views, video). The window parents the widget while the view is on screen and
// takes it away when the view leaves; the content keeps it alive throughout.
class NativeWidgetContent : public ui::NativeHostContent {
public:
    // The widget, made on first request; null when there is nothing to show.
    virtual GtkWidget* widget() = 0;
    // Whether pointer input over the widget goes to the widget (a web page)
    // rather than to the views under it (a video that a tap pauses).
    virtual bool takesInput() const = 0;
    // Whether the widget now paints every pixel of its area opaque (a video's frame filling
    // it): the window then leaves out what it would have drawn beneath.
    virtual bool coversWidget() const { return false; }
};

} // namespace platform::gtk
