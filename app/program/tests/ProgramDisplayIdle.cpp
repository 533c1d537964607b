// Kept out of the test units: X11's macros (None, Bool, Status) would reach the next source.
#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "app/program/tests/ProgramTestSupport.h"
#include "platform/gtk/WindowHost.h"

namespace programtests {

void resetDisplayIdleTime()
{
    // The display the program will use ($DISPLAY); without one there is nothing to reset.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    // The screen saver's reset counts as input: the server's idle time starts again from zero.
    XResetScreenSaver(display);
    XSync(display, False);
    XCloseDisplay(display);
}

namespace {

Window xidOf(const platform::gtk::WindowHost& window)
{
    auto* native = static_cast<GtkWindow*>(window.nativeWindow());
    GdkSurface* surface = native ? gtk_native_get_surface(GTK_NATIVE(native)) : nullptr;
    return surface && GDK_IS_X11_SURFACE(surface) ? gdk_x11_surface_get_xid(surface) : 0;
}

} // namespace

bool stackedAbove(const platform::gtk::WindowHost& upper, const platform::gtk::WindowHost& lower)
{
    const Window above = xidOf(upper), below = xidOf(lower);
    Display* display = XOpenDisplay(nullptr);
    if (!display || !above || !below) {
        if (display)
            XCloseDisplay(display);
        return false;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool result = false;
    // The children come bottom to top.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        const auto end = children + count;
        const auto upperAt = std::find(children, end, above), lowerAt = std::find(children, end, below);
        result = upperAt != end && lowerAt != end && upperAt > lowerAt;
    }
    if (children)
        XFree(children);
    XCloseDisplay(display);
    return result;
}

} // namespace programtests
