#pragma once

typedef struct _GtkWindow GtkWindow;

namespace platform::gtk {

// Calls `apply` for every toplevel window of the process: those open now, and each one opened
// later as it is made. Main thread, after the toolkit is initialised. `apply` must tell for itself
// a window it has seen (a window may be reported more than once).
void forEveryToplevel(void (*apply)(GtkWindow*));

// Whether the program can put one of its windows over another: on X11 it restacks them; a Wayland
// compositor stacks the windows of its clients itself (a kiosk compositor shows the newest in front).
bool programStacksItsWindows();

} // namespace platform::gtk
