#pragma once

// The size hints a window manager reads on a window. Apart from WindowTestSupport.h: it brings
// X11's headers and their macros (None, Bool, Status) into the source that includes it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/gtk/WindowHost.h"

namespace testsupport::gtk {

// The window's WM_NORMAL_HINTS as the X server holds them.
XSizeHints windowSizeHints(platform::gtk::WindowHost& window);

} // namespace testsupport::gtk
