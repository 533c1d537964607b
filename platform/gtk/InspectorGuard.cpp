#include "platform/gtk/InspectorGuard.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gtk/Toplevels.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::gtk {
namespace {

constexpr const char* guardKey = "vitrane-inspector-guard";

// The keys the toolkit binds to a window of its own, as its triggers read them (the list is in
// docs/APP.md, "Keys that open no window"): every window's inspector and its question
// (Control-Shift-I, Control-Shift-D); the menu of a text field, a text view or a selectable label
// (Menu, Shift-F10), whose Insert Emoji opens the emoji chooser; the emoji chooser of a text
// field or view (Control-period, Control-semicolon). A web page passes each key it is given
// through a text view of the web engine's own, which opens that menu and that chooser too.
constexpr const char* refusedShortcuts[]
    = {"<Control><Shift>i", "<Control><Shift>d", "Menu", "<Shift>F10", "<Control>period", "<Control>semicolon"};

const std::vector<GtkShortcutTrigger*>& refusedTriggers()
{
    static const std::vector<GtkShortcutTrigger*> triggers = [] {
        std::vector<GtkShortcutTrigger*> parsed;
        for (const char* shortcut : refusedShortcuts)
            if (GtkShortcutTrigger* trigger = gtk_shortcut_trigger_parse_string(shortcut))
                parsed.push_back(trigger); // kept for the process's life
        return parsed;
    }();
    return triggers;
}

gboolean swallowRefusedKeys(GtkEventControllerKey* controller, guint keyval, guint, GdkModifierType, gpointer)
{
    // The Menu key with any modifiers: a page has no use for it.
    if (keyval == GDK_KEY_Menu)
        return TRUE;
    GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
    if (!event)
        return FALSE;
    // Matched as the toolkit matches its own bindings (the keyboard's layout and the modifiers a
    // key consumes, such as the Shift of a semicolon on some layouts).
    for (GtkShortcutTrigger* trigger : refusedTriggers())
        if (gtk_shortcut_trigger_trigger(trigger, event, FALSE) != GDK_KEY_MATCH_NONE)
            return TRUE;
    return FALSE;
}

void guardWindow(GtkWindow* window)
{
    if (g_object_get_data(G_OBJECT(window), guardKey))
        return;
    // The capture phase runs from the window down before any widget's bindings (the window's
    // class bindings among them) and before a focused web page sees the keys.
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(swallowRefusedKeys), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(window), keys);
    g_object_set_data(G_OBJECT(window), guardKey, GINT_TO_POINTER(1));
}

bool& askedAtStart()
{
    static bool asked = false;
    return asked;
}

// One flag of a debug variable, as GLib (g_parse_debug_string) and the toolkit read it: without
// regard to case.
bool names(std::string_view flag, std::string_view name)
{
    return flag.size() == name.size() && g_ascii_strncasecmp(flag.data(), name.data(), name.size()) == 0;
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
    // GTK_DEBUG is a list of flags separated by colons, semicolons, commas, spaces or tabs, in any
    // case; "all" names every flag except those listed beside it (so "all,interactive" leaves the
    // inspector out); "help" names none.
    std::vector<std::string_view> flags;
    const std::string_view text(named);
    for (std::size_t at = 0; at <= text.size();) {
        const auto end = std::min(text.find_first_of(":;, \t", at), text.size());
        if (end > at)
            flags.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    const auto listed = [&](std::string_view name) {
        return std::any_of(flags.begin(), flags.end(), [&](std::string_view flag) { return names(flag, name); });
    };
    const bool all = listed("all");
    if (listed("interactive") == all)
        return false;
    askedAtStart() = true;
    // The other flags stay as they were: after "all" the inspector is listed as left out.
    std::string kept;
    for (const auto flag : flags)
        if (!names(flag, "interactive"))
            kept += (kept.empty() ? "" : ",") + std::string(flag);
    if (all)
        kept += ",interactive";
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
