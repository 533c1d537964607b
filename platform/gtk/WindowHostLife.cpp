#include "platform/gtk/WindowHostImpl.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include <string>
#include <utility>

#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"

namespace platform::gtk {

gboolean WindowHost::Impl::onCloseRequest(GtkWindow*, Impl* self)
{
    if (!self->options.refuseClose) {
        return FALSE;
    }
    if (self->closeRequestHandler) {
        auto handler = self->closeRequestHandler;
        handler();
    }
    return TRUE;
}

void WindowHost::Impl::onDestroy(GtkWidget*, Impl* self)
{
    // Closed: by us, by the window manager, or by GTK going away. The handler may destroy
    // the host: nothing of ours is touched after it.
    auto closed = std::move(self->closedHandler);
    self->closedHandler = nullptr;
    self->forgetWindow();
    if (closed) {
        closed();
    }
}

void WindowHost::Impl::onRealize(GtkWidget* widget, Impl* self)
{
    self->stopCountingFrames();
    if (GdkFrameClock* clock = gtk_widget_get_frame_clock(widget)) {
        self->frameClock = GDK_FRAME_CLOCK(g_object_ref(clock));
        g_signal_connect(clock, "after-paint", G_CALLBACK(onAfterPaint), self);
    }
    // The surface goes with the realization, and its handlers with it.
    if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget))) {
        g_signal_connect(surface, "layout", G_CALLBACK(onSurfaceLayout), self);
        g_signal_connect(surface, "notify::state", G_CALLBACK(onSurfaceState), self);
        g_signal_connect(surface, "notify::mapped", G_CALLBACK(onSurfaceMapped), self);
    }
#ifdef GDK_WINDOWING_X11
    // The toolkit also writes the size hints outside its layouts (when it presents the window,
    // or when a layout waits for the window manager and is not reported): every rewrite is
    // answered by putting the limits back.
    GdkDisplay* display = gtk_widget_get_display(widget);
    if (GDK_IS_X11_DISPLAY(display) && self->options.resizable
        && (self->options.minimumSize || self->options.maximumSize)) {
        g_signal_connect(display, "xevent", G_CALLBACK(onXEvent), self);
    }
#endif
}

// The toplevel's state changed: a change of its minimised state is told.
void WindowHost::Impl::onSurfaceState(GdkSurface* surface, GParamSpec*, Impl* self)
{
    if (!GDK_IS_TOPLEVEL(surface)) {
        return;
    }
    const bool minimized = (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
    if (minimized == self->minimized) {
        return;
    }
    self->minimized = minimized;
    if (minimized) {
        self->stopTicking();
    }
    if (self->minimizedHandler) {
        auto handler = self->minimizedHandler;
        handler(minimized);
    }
}

void WindowHost::Impl::onUnrealize(GtkWidget* widget, Impl* self)
{
    self->stopCountingFrames();
    if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget))) {
        g_signal_handlers_disconnect_by_func(surface, reinterpret_cast<gpointer>(onSurfaceLayout), self);
        g_signal_handlers_disconnect_by_func(surface, reinterpret_cast<gpointer>(onSurfaceState), self);
    }
#ifdef GDK_WINDOWING_X11
    g_signal_handlers_disconnect_by_func(gtk_widget_get_display(widget), reinterpret_cast<gpointer>(onXEvent), self);
#endif
}

// The window's focus is the application's activity: pages and the lifecycle hear of it.
void WindowHost::Impl::onActiveChanged(GtkWindow* window, GParamSpec*, Impl*)
{
    auto& center = NotificationCenter::defaultCenter();
    if (gtk_window_is_active(window)) {
        center.post(std::string(ApplicationNotification::willBecomeActive));
        center.post(std::string(ApplicationNotification::didBecomeActive));
    } else {
        center.post(std::string(ApplicationNotification::willResignActive));
        center.post(std::string(ApplicationNotification::didResignActive));
    }
}

// The surface reports itself mapped just before the toolkit asks the windowing system to show
// it, and the window draws its first frame on a later turn of the frame clock: what the
// handler asks of the windowing system now is carried out before either.
void WindowHost::Impl::onSurfaceMapped(GdkSurface* surface, GParamSpec*, Impl* self)
{
    if (!gdk_surface_get_mapped(surface)) {
        self->stopTicking();
    } else if (self->mappedHandler) {
        auto handler = self->mappedHandler;
        handler();
    }
}

} // namespace platform::gtk
