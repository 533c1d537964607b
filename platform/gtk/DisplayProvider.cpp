#include "platform/gtk/DisplayProvider.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include <cstdio>

#include "platform/gtk/Gtk.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::gtk {

namespace {

constexpr const char* displayIDKey = "vitrane-display-id";

// The identifier kept on the monitor object, given on first sight. Monitor objects live exactly
// as long as the monitor stays connected, so the number does too.
DisplayID displayIDOf(GdkMonitor* monitor)
{
    static DisplayID next = 1;
    auto stored = static_cast<DisplayID>(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(monitor), displayIDKey)));
    if (stored == 0) {
        stored = next++;
        g_object_set_data(G_OBJECT(monitor), displayIDKey, GUINT_TO_POINTER(stored));
    }
    return stored;
}

// Every monitor of the default display, in the toolkit's order, each with a reference held.
std::vector<GdkMonitor*> monitors()
{
    std::vector<GdkMonitor*> found;
    if (!initializeGtk()) {
        return found;
    }
    GdkDisplay* display = gdk_display_get_default();
    if (!display) {
        return found;
    }
    GListModel* list = gdk_display_get_monitors(display);
    const guint count = g_list_model_get_n_items(list);
    for (guint i = 0; i < count; ++i) {
        found.push_back(static_cast<GdkMonitor*>(g_list_model_get_item(list, i)));
    }
    return found;
}

// The monitor the X server names primary (the first one when it names none or the display is not
// X11's); null without monitors.
GdkMonitor* primaryMonitor(const std::vector<GdkMonitor*>& list)
{
    if (list.empty())
        return nullptr;
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) {
        GdkMonitor* primary = gdk_x11_display_get_primary_monitor(display);
        for (GdkMonitor* monitor : list) {
            if (monitor == primary)
                return monitor;
        }
    }
#endif
    return list.front();
}

void release(std::vector<GdkMonitor*>& list)
{
    for (GdkMonitor* monitor : list) {
        g_object_unref(monitor);
    }
    list.clear();
}

class GdkDisplayProvider final : public DisplayProvider {
public:
    std::optional<std::vector<DisplayID>> activeDisplayIDs() override
    {
        ui::requireMainThread("the display provider");
        if (!initializeGtk() || !gdk_display_get_default()) {
            // Nothing to ask: the same report as a failing display list.
            std::printf("Error: Could not get active display list (%d)\n", noDisplayError);
            std::fflush(stdout);
            return std::nullopt;
        }
        auto list = monitors();
        std::vector<DisplayID> ids;
        for (GdkMonitor* monitor : list) {
            if (ids.size() == maximumActiveDisplays) {
                break;
            }
            ids.push_back(displayIDOf(monitor));
        }
        release(list);
        return ids;
    }

    // A computer's own panel by its connector; on a machine without one (a store computer with a
    // monitor) the primary monitor stands for it.
    bool isBuiltIn(DisplayID display) override
    {
        ui::requireMainThread("the display provider");
        auto list = monitors();
        GdkMonitor* standIn = nullptr;
        for (GdkMonitor* monitor : list) {
            const char* connector = gdk_monitor_get_connector(monitor);
            if (connector && isBuiltInConnector(connector)) {
                standIn = monitor;
                break;
            }
        }
        if (!standIn)
            standIn = primaryMonitor(list);
        const bool builtIn = standIn && displayIDOf(standIn) == display;
        release(list);
        return builtIn;
    }

    std::vector<Screen> screens() override
    {
        ui::requireMainThread("the display provider");
        auto list = monitors();
        std::vector<Screen> found;
        for (GdkMonitor* monitor : list) {
            GdkRectangle geometry;
            gdk_monitor_get_geometry(monitor, &geometry);
            const char* connector = gdk_monitor_get_connector(monitor);
            found.push_back(Screen{displayIDOf(monitor),
                ui::Rect{static_cast<double>(geometry.x), static_cast<double>(geometry.y),
                    static_cast<double>(geometry.width), static_cast<double>(geometry.height)},
                connector ? connector : ""});
        }
        release(list);
        return found;
    }

private:
    // The code reported when there is no display to ask (the platform's general failure).
    static constexpr int noDisplayError = 1000;
};

} // namespace

bool isBuiltInConnector(std::string_view connector)
{
    return connector.starts_with("eDP") || connector.starts_with("LVDS") || connector.starts_with("DSI");
}

std::optional<DisplayID> DisplayProvider::builtInDisplayID()
{
    const auto active = activeDisplayIDs();
    if (!active) {
        return std::nullopt;
    }
    for (DisplayID display : *active) {
        if (isBuiltIn(display)) {
            return display;
        }
    }
    return std::nullopt;
}

std::optional<Screen> DisplayProvider::screen(DisplayID display)
{
    for (auto& candidate : screens()) {
        if (candidate.displayID == display) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<Screen> DisplayProvider::mainScreen()
{
    auto all = screens();
    if (all.empty()) {
        return std::nullopt;
    }
    return all.front();
}

std::shared_ptr<DisplayProvider> DisplayProvider::system()
{
    static const std::shared_ptr<DisplayProvider> provider = std::make_shared<GdkDisplayProvider>();
    return provider;
}

void* nativeMonitor(DisplayID display)
{
    auto list = monitors();
    GdkMonitor* found = nullptr;
    for (GdkMonitor* monitor : list) {
        if (displayIDOf(monitor) == display) {
            found = monitor;
            break;
        }
    }
    release(list);
    // The display's list keeps the monitor alive while it is connected.
    return found;
}

} // namespace platform::gtk
