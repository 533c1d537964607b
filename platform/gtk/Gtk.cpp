#include "platform/gtk/Gtk.h"

#include <gtk/gtk.h>

#include "platform/ui/runtime/MainThread.h"

namespace platform::gtk {

bool initializeGtk()
{
    ui::requireMainThread("GTK");
    // gtk_init_check() may be called again after a failure, but a display that
    // was missing once is not worth asking for on every call.
    static const bool available = gtk_init_check();
    return available;
}

} // namespace platform::gtk
