#include "platform/gtk/DisplayIdleTimeSource.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/gtk/Gtk.h"
#include "platform/gtk/Toplevels.h"
#include "platform/gtk/X11IdleTimeSource.h"
#include "platform/time/Clock.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::gtk {

namespace {

constexpr const char* watchedKey = "vitrane-idle-watch";

double uptimeSeconds()
{
    return std::chrono::duration<double>(Clock::current().uptime()).count();
}

// The last input any window of the program received, as uptime seconds.
double& lastWindowInput()
{
    static double last = 0;
    return last;
}

// Where the pointer was last reported in a window, in the window's surface; none before the first
// report since the window was watched.
struct PointerPlace {
    bool known = false;
    double x = 0;
    double y = 0;
};

// Whether a motion event moved the pointer from where the window last had it. The compositor
// reports motion of its own where the pointer rests (a window appearing under it): the first report
// in a window only says where the pointer is.
bool movedThePointer(GtkEventControllerLegacy* controller, GdkEvent* event)
{
    auto* place = static_cast<PointerPlace*>(
        g_object_get_data(G_OBJECT(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller))), watchedKey));
    double x = 0, y = 0;
    if (!place || !gdk_event_get_position(event, &x, &y))
        return true;
    constexpr double tolerance = 0.5;
    const bool moved = place->known && (std::abs(x - place->x) > tolerance || std::abs(y - place->y) > tolerance);
    *place = PointerPlace{true, x, y};
    return moved;
}

gboolean noteInput(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer)
{
    switch (gdk_event_get_event_type(event)) {
    case GDK_MOTION_NOTIFY:
        if (movedThePointer(controller, event))
            lastWindowInput() = uptimeSeconds();
        break;
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCHPAD_SWIPE:
    case GDK_TOUCHPAD_PINCH:
    case GDK_TOUCHPAD_HOLD:
        lastWindowInput() = uptimeSeconds();
        break;
    default:
        break;
    }
    return FALSE;
}

void watchWindow(GtkWindow* window)
{
    if (g_object_get_data(G_OBJECT(window), watchedKey))
        return;
    GtkEventController* events = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(events, GTK_PHASE_CAPTURE);
    g_signal_connect(events, "event", G_CALLBACK(noteInput), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(window), events);
    g_object_set_data_full(G_OBJECT(window), watchedKey, g_new0(PointerPlace, 1), g_free);
}

// Every window of the program, those open now and those opened later, notes its input.
void watchEveryWindow()
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    lastWindowInput() = uptimeSeconds();
    forEveryToplevel(watchWindow);
}

constexpr const char* gnomeIdleMonitor = "org.gnome.Mutter.IdleMonitor";

// The session's own idle monitor, when GNOME's is on the session bus.
GDBusConnection* gnomeIdleMonitorBus()
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return nullptr;
    GVariant* owner = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", gnomeIdleMonitor), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 500, nullptr, nullptr);
    gboolean owned = FALSE;
    if (owner) {
        g_variant_get(owner, "(b)", &owned);
        g_variant_unref(owner);
    }
    if (!owned) {
        g_object_unref(bus);
        return nullptr;
    }
    return bus;
}

} // namespace

struct DisplayIdleTimeSource::Impl {
    bool decided = false;
    std::string kind = "none";
    std::unique_ptr<IdleTimeSource> x11;
    GDBusConnection* gnome = nullptr;

    ~Impl()
    {
        if (gnome)
            g_object_unref(gnome);
    }

    void decide()
    {
        if (decided)
            return;
        decided = true;
        if (!initializeGtk())
            return;
        GdkDisplay* display = gdk_display_get_default();
        if (!display)
            return;
#ifdef GDK_WINDOWING_X11
        if (GDK_IS_X11_DISPLAY(display)) {
            x11 = makeX11IdleTimeSource(gdk_display_get_name(display));
            kind = "x11";
            return;
        }
#endif
        if ((gnome = gnomeIdleMonitorBus())) {
            kind = "gnome";
            return;
        }
        watchEveryWindow();
        kind = "windows";
    }

    std::optional<double> gnomeIdleSeconds()
    {
        GVariant* reply = g_dbus_connection_call_sync(gnome, gnomeIdleMonitor, "/org/gnome/Mutter/IdleMonitor/Core",
            gnomeIdleMonitor, "GetIdletime", nullptr, G_VARIANT_TYPE("(t)"), G_DBUS_CALL_FLAGS_NONE, 500, nullptr,
            nullptr);
        if (!reply)
            return std::nullopt;
        guint64 milliseconds = 0;
        g_variant_get(reply, "(t)", &milliseconds);
        g_variant_unref(reply);
        return static_cast<double>(milliseconds) / 1000.0;
    }
};

DisplayIdleTimeSource::DisplayIdleTimeSource()
    : impl_(std::make_unique<Impl>())
{
}

DisplayIdleTimeSource::~DisplayIdleTimeSource() = default;

std::optional<double> DisplayIdleTimeSource::idleSeconds()
{
    ui::requireMainThread("DisplayIdleTimeSource");
    impl_->decide();
    if (impl_->x11)
        return impl_->x11->idleSeconds();
    if (impl_->gnome)
        return impl_->gnomeIdleSeconds();
    if (impl_->kind == "windows")
        return std::max(0.0, uptimeSeconds() - lastWindowInput());
    return std::nullopt;
}

std::string DisplayIdleTimeSource::kind()
{
    ui::requireMainThread("DisplayIdleTimeSource");
    impl_->decide();
    return impl_->kind;
}

void noteUsersInput()
{
    lastWindowInput() = uptimeSeconds();
}

} // namespace platform::gtk
