#include "platform/gtk/InspectorGuard.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "platform/gtk/Toplevels.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::gtk {
namespace {

constexpr const char* guardKey = "vitrane-inspector-guard";

gboolean swallowInspectorKeys(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer)
{
    const auto modifiers = state & gtk_accelerator_get_default_mod_mask();
    if (modifiers != (GDK_CONTROL_MASK | GDK_SHIFT_MASK))
        return FALSE;
    const guint key = gdk_keyval_to_upper(keyval);
    return key == GDK_KEY_I || key == GDK_KEY_D;
}

void guardWindow(GtkWindow* window)
{
    if (g_object_get_data(G_OBJECT(window), guardKey))
        return;
    // The capture phase runs from the window down before any widget's bindings (the window's
    // class bindings among them) and before a focused web page sees the keys.
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(swallowInspectorKeys), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(window), keys);
    g_object_set_data(G_OBJECT(window), guardKey, GINT_TO_POINTER(1));
}

bool& askedAtStart()
{
    static bool asked = false;
    return asked;
}

} // namespace

bool interactiveDebuggingAsked()
{
    return askedAtStart();
}

bool refuseInteractiveDebugging()
{
    const char* named = std::getenv("GTK_DEBUG");
    if (!named || !*named)
        return false;
    // GTK_DEBUG is a list of flags separated by commas, colons, semicolons or spaces; "all" names
    // the inspector too.
    std::string kept;
    bool asked = false;
    std::string flag;
    const auto take = [&] {
        if (flag == "interactive" || flag == "all")
            asked = true;
        if (!flag.empty() && flag != "interactive" && flag != "all")
            kept += (kept.empty() ? "" : ",") + flag;
        flag.clear();
    };
    for (char c : std::string(named)) {
        if (c == ',' || c == ':' || c == ';' || c == ' ' || c == '\t')
            take();
        else
            flag += c;
    }
    take();
    if (!asked)
        return false;
    askedAtStart() = true;
    if (kept.empty())
        unsetenv("GTK_DEBUG");
    else
        setenv("GTK_DEBUG", kept.c_str(), 1);
    return true;
}

void keepInspectorKeysClosed()
{
    ui::requireMainThread("GTK");
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    forEveryToplevel(guardWindow);
}

void openInspector()
{
    ui::requireMainThread("GTK");
    gtk_window_set_interactive_debugging(TRUE);
}

} // namespace platform::gtk
