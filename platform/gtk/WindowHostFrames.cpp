#include "platform/gtk/WindowHostImpl.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
// After Xlib, which gdkx.h brings.
#include <cairo-xlib.h>
#endif

#include <utility>

namespace platform::gtk {

namespace {

// While frames come one after another on X11, the toolkit hands each to the display server
// through shared memory, which cairo takes from a pool that it lets go of once nothing in it is in
// use: every frame faulted in the pages of a new pool. An image of the window's size taken from
// the pool while the frames run keeps the pool, and the pages it has, for them. Null where there
// is no such pool (no X11, no shared memory with the server).
cairo_surface_t* holdFrameMemory([[maybe_unused]] GtkWindow* window)
{
#ifdef GDK_WINDOWING_X11
    GtkNative* native = window ? GTK_NATIVE(window) : nullptr;
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (!surface || !GDK_IS_X11_SURFACE(surface)) {
        return nullptr;
    }
    Display* display = GDK_SURFACE_XDISPLAY(surface);
    const int scale = gdk_surface_get_scale_factor(surface);
    const int width = gdk_surface_get_width(surface) * scale, height = gdk_surface_get_height(surface) * scale;
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    cairo_surface_t* server = cairo_xlib_surface_create(
        display, GDK_SURFACE_XID(surface), DefaultVisual(display, DefaultScreen(display)), width, height);
    cairo_surface_t* image = cairo_surface_create_similar_image(server, CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_destroy(server);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    return image;
#else
    return nullptr;
#endif
}

} // namespace

void WindowHost::Impl::stopCountingFrames()
{
    if (frameClock) {
        g_signal_handlers_disconnect_by_data(frameClock, this);
        g_object_unref(frameClock);
        frameClock = nullptr;
    }
}

// The views want their next frame: true when the window's next frame runs it. A window that
// does not show (hidden, minimised: its frame clock stands still) leaves it to their timer.
bool WindowHost::Impl::askFrame()
{
    GtkNative* native = canvas && gtk_widget_get_mapped(canvas) ? gtk_widget_get_native(canvas) : nullptr;
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (!surface || !gdk_surface_get_mapped(surface) || minimized) {
        return false;
    }
    frameAsked = true;
    if (!tickCallback) {
        tickCallback = gtk_widget_add_tick_callback(canvas, onTick, this, nullptr);
        if (!frameMemory) {
            frameMemory = holdFrameMemory(window);
        }
    }
    return true;
}

gboolean WindowHost::Impl::onTick(GtkWidget*, GdkFrameClock*, gpointer data)
{
    auto* self = static_cast<Impl*>(data);
    self->frameAsked = false;
    // Moves the views on and takes their drawing, which this same frame paints; asks again
    // while they move.
    self->viewHost->advanceFrame();
    if (self->frameAsked) {
        return G_SOURCE_CONTINUE;
    }
    self->tickCallback = 0;
    self->releaseFrameMemory();
    if (self->accessibility) {
        self->accessibility->viewsRested();
    }
    return G_SOURCE_REMOVE;
}

void WindowHost::Impl::releaseFrameMemory()
{
    if (frameMemory) {
        cairo_surface_destroy(std::exchange(frameMemory, nullptr));
    }
}

// No more frames from this window (it is hidden or going): a frame it was asked for runs on
// the views' own timer.
void WindowHost::Impl::stopTicking()
{
    if (tickCallback && canvas) {
        gtk_widget_remove_tick_callback(canvas, tickCallback);
    }
    tickCallback = 0;
    releaseFrameMemory();
    if (std::exchange(frameAsked, false) && viewHost && *alive) {
        viewHost->setFrameRequest([this] { return askFrame(); });
    }
}

void WindowHost::Impl::onCanvasUnmap(GtkWidget*, Impl* self)
{
    self->stopTicking();
}

void WindowHost::Impl::onAfterPaint(GdkFrameClock* clock, Impl* self)
{
    ++self->frames;
    // The first frame is the first that holds the content, not merely the window's first; a
    // window of opacity 0 never draws it, and its first frame is all it ever shows.
    const bool contentDrawn
        = self->contentDrawnInFrame && *self->contentDrawnInFrame == gdk_frame_clock_get_frame_counter(clock);
    const bool firstFrame = contentDrawn || gtk_widget_get_opacity(GTK_WIDGET(self->window)) <= 0;
    if (self->idleHold && firstFrame) {
        // Let go a tenth of a second after the first frame: the frames right after it (the
        // page settling) come before the idle work.
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, 100, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; },
            new std::shared_ptr<void>(std::move(self->idleHold)),
            [](gpointer data) { delete static_cast<std::shared_ptr<void>*>(data); });
    }
    if (self->accessibility) {
        self->accessibility->framePainted();
    }
    if (self->firstFrameHandler && firstFrame) {
        auto handler = std::move(self->firstFrameHandler);
        self->firstFrameHandler = nullptr;
        handler();
    }
}

} // namespace platform::gtk
