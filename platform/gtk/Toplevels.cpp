#include "platform/gtk/Toplevels.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace platform::gtk {

namespace {

using Apply = void (*)(GtkWindow*);

void applyToAdded(GListModel* toplevels, guint position, guint, guint added, gpointer apply)
{
    for (guint index = position; index < position + added; ++index) {
        if (auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, index))) {
            reinterpret_cast<Apply>(apply)(window);
            g_object_unref(window);
        }
    }
}

} // namespace

void forEveryToplevel(void (*apply)(GtkWindow*))
{
    GListModel* toplevels = gtk_window_get_toplevels();
    applyToAdded(toplevels, 0, 0, g_list_model_get_n_items(toplevels), reinterpret_cast<gpointer>(apply));
    g_signal_connect(toplevels, "items-changed", G_CALLBACK(applyToAdded), reinterpret_cast<gpointer>(apply));
}

bool programStacksItsWindows()
{
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display);
#else
    return false;
#endif
}

} // namespace platform::gtk
