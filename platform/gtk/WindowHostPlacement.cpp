#include "platform/gtk/WindowHostImpl.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
// After Xlib, which gdkx.h brings.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/gtk/CanvasWidget.h"
#include "platform/gtk/DisplayProvider.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::gtk {

namespace {

bool onX11Display(GdkDisplay* display)
{
#ifdef GDK_WINDOWING_X11
    return display && GDK_IS_X11_DISPLAY(display);
#else
    (void)display;
    return false;
#endif
}

GdkRGBA toGdk(ui::Color colour)
{
    return GdkRGBA{static_cast<float>(std::clamp(colour.r, 0.0, 1.0)),
        static_cast<float>(std::clamp(colour.g, 0.0, 1.0)), static_cast<float>(std::clamp(colour.b, 0.0, 1.0)),
        static_cast<float>(std::clamp(colour.a, 0.0, 1.0))};
}

#ifdef GDK_WINDOWING_X11
// Asks the X11 window manager to keep the mapped window above others.
void keepAboveOnX11(GtkWindow* window)
{
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (!surface || !GDK_IS_X11_SURFACE(surface)) {
        return;
    }
    GdkDisplay* display = gdk_surface_get_display(surface);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gdk_x11_surface_get_xid(surface);
    event.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add
    event.xclient.data.l[1] = static_cast<long>(gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_ABOVE"));
    event.xclient.data.l[3] = 1; // asked by an application
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    XSendEvent(xdisplay, gdk_x11_display_get_xrootwindow(display), False,
        SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(xdisplay);
}
#endif

#ifdef GDK_WINDOWING_X11
// A mapped window's X11 side; none before it is realised or on another display server.
struct X11Surface {
    Display* display;
    Window window;
    int scale;
};

std::optional<X11Surface> x11SurfaceOf(GtkWindow* window)
{
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (!surface || !GDK_IS_X11_SURFACE(surface)) {
        return std::nullopt;
    }
    return X11Surface{gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface)), gdk_x11_surface_get_xid(surface),
        gdk_surface_get_scale_factor(surface)};
}

// Tells the window manager the size limits of a window the user may resize (GTK 4 has no maximum
// for toplevels, and writes the hints again whenever it lays the window out: this runs after it).
// A window of a fixed size keeps the hints the toolkit gives it: its size as minimum and maximum.
void keepSizeLimitsOnX11(GtkWindow* window, const WindowOptions& options)
{
    if (!options.resizable || (!options.minimumSize && !options.maximumSize)) {
        return;
    }
    const auto native = x11SurfaceOf(window);
    if (!native) {
        return;
    }
    const auto [xdisplay, xid, scale] = *native;
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    XGetWMNormalHints(xdisplay, xid, hints, &supplied);
    bool changed = false;
    auto set = [&](long flag, int& width, int& height, ui::Size size) {
        const int pixelWidth = static_cast<int>(std::lround(size.width * scale));
        const int pixelHeight = static_cast<int>(std::lround(size.height * scale));
        if (!(hints->flags & flag) || width != pixelWidth || height != pixelHeight) {
            hints->flags |= flag;
            width = pixelWidth;
            height = pixelHeight;
            changed = true;
        }
    };
    if (options.minimumSize) {
        set(PMinSize, hints->min_width, hints->min_height, *options.minimumSize);
    }
    if (options.maximumSize) {
        set(PMaxSize, hints->max_width, hints->max_height, *options.maximumSize);
    }
    if (changed) {
        XSetWMNormalHints(xdisplay, xid, hints);
        XFlush(xdisplay);
    }
    XFree(hints);
}

// Where a window of a size of its own and no place goes when no window manager runs, which would
// place it: centred on the main screen, as a window manager puts a new window. None with a window
// manager.
std::optional<ui::Point> centredWithoutWindowManager(GtkWindow* window, const WindowOptions& options)
{
    if (!options.size) {
        return std::nullopt;
    }
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (std::string_view(gdk_x11_screen_get_window_manager_name(gdk_x11_display_get_screen(display))) != "unknown") {
        return std::nullopt;
    }
    const auto main = DisplayProvider::system()->mainScreen();
    if (!main) {
        return std::nullopt;
    }
    return ui::Point{std::round(main->frame.minX() + (main->frame.size.width - options.size->width) / 2),
        std::round(main->frame.minY() + (main->frame.size.height - options.size->height) / 2)};
}

// Puts the window at its position (GTK 4 cannot place a toplevel), or centres it where nothing
// else would place it, and sets its size limits.
void placeOnX11(GtkWindow* window, const WindowOptions& options)
{
    keepSizeLimitsOnX11(window, options);
    const auto native = x11SurfaceOf(window);
    if (!native) {
        return;
    }
    const auto position = options.position ? options.position : centredWithoutWindowManager(window, options);
    if (!position) {
        return;
    }
    const auto [xdisplay, xid, scale] = *native;
    const int left = static_cast<int>(std::lround(position->x * scale));
    const int top = static_cast<int>(std::lround(position->y * scale));
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    XGetWMNormalHints(xdisplay, xid, hints, &supplied);
    hints->flags |= USPosition | PPosition;
    hints->x = left;
    hints->y = top;
    XSetWMNormalHints(xdisplay, xid, hints);
    XFree(hints);
    XMoveWindow(xdisplay, xid, left, top);
    XFlush(xdisplay);
}
#endif

} // namespace

// The screen a placed window goes on: the one it was aligned on, else the one it lies on most.
std::optional<Screen> WindowHost::Impl::screenOfPlace() const
{
    if (placementScreen || !options.position || !options.size) {
        return placementScreen;
    }
    const ui::Rect placed{*options.position, *options.size};
    std::optional<Screen> screen;
    double most = -1;
    for (const auto& candidate : DisplayProvider::system()->screens()) {
        const double width
            = std::min(placed.maxX(), candidate.frame.maxX()) - std::max(placed.minX(), candidate.frame.minX());
        const double height
            = std::min(placed.maxY(), candidate.frame.maxY()) - std::max(placed.minY(), candidate.frame.minY());
        const double overlap = std::max(width, 0.0) * std::max(height, 0.0);
        if (overlap > most) {
            most = overlap;
            screen = candidate;
        }
    }
    return screen;
}

// A placed window larger than its screen keeps its size, reaching beyond the screen's edges
// (the toolkit would fit it to the screen, and its content would no longer sit at the place).
void WindowHost::Impl::keepSizeBeyondScreen()
{
    const auto screen = screenOfPlace();
    if (!screen || !options.size || !canvas) {
        return;
    }
    const auto side = [](double size, double screenSide, std::optional<double> minimum) {
        return size > screenSide ? static_cast<int>(std::ceil(size)) : (minimum ? static_cast<int>(*minimum) : -1);
    };
    gtk_widget_set_size_request(canvas,
        side(options.size->width, screen->frame.size.width,
            options.minimumSize ? std::optional(options.minimumSize->width) : std::nullopt),
        side(options.size->height, screen->frame.size.height,
            options.minimumSize ? std::optional(options.minimumSize->height) : std::nullopt));
}

// Where the windowing system places windows itself, a window cannot be put at its place: it is
// made full screen on the screen of that place, clear, with its content at the place, as the
// screen would show the window there (cut where the place reaches beyond the screen). A
// compositor that gives it another size than the screen's shows the content at the window's
// corner.
void WindowHost::Impl::placeInsideSurface()
{
    const auto screen = screenOfPlace();
    if (!window || !screen || !options.position || !options.size) {
        return;
    }
    const ui::Rect placed{*options.position, *options.size};
    if (!surfaceFrame) {
        // The canvas moves into the frame: the window's child is the frame from now on.
        surfaceFrame = placementFrameNew();
        gtk_window_set_child(window, nullptr);
        placementFrameSetChild(surfaceFrame, canvas);
        gtk_window_set_child(window, surfaceFrame);
        // The window's own limits no longer apply: it takes the screen's size.
        gtk_widget_set_size_request(canvas, -1, -1);
        // The frame paints the background beneath the content alone; the rest stays clear.
        setWindowBackground(windowStyle.get(), ui::Color::clear());
    }
    const auto round = [](double value) { return static_cast<int>(std::lround(value)); };
    placementFrameSetPlace(surfaceFrame, round(placed.minX() - screen->frame.minX()),
        round(placed.minY() - screen->frame.minY()), round(placed.size.width), round(placed.size.height),
        round(screen->frame.size.width), round(screen->frame.size.height), toGdk(options.background));
    auto* monitor = screen->displayID ? static_cast<GdkMonitor*>(nativeMonitor(*screen->displayID)) : nullptr;
    if (monitor) {
        gtk_window_fullscreen_on_monitor(window, monitor);
    } else {
        gtk_window_fullscreen(window);
    }
}

#ifdef GDK_WINDOWING_X11
gboolean WindowHost::Impl::onXEvent(GdkDisplay*, gpointer event, Impl* self)
{
    const auto* xevent = static_cast<const XEvent*>(event);
    if (xevent->type != PropertyNotify || xevent->xproperty.atom != XA_WM_NORMAL_HINTS || !self->window) {
        return FALSE;
    }
    const auto native = x11SurfaceOf(self->window);
    if (native && native->window == xevent->xproperty.window) {
        keepSizeLimitsOnX11(self->window, self->options);
    }
    return FALSE;
}
#endif

// The toolkit has laid the window out and written its size hints again.
void WindowHost::Impl::onSurfaceLayout(GdkSurface*, int, int, Impl* self)
{
#ifdef GDK_WINDOWING_X11
    if (self->window) {
        keepSizeLimitsOnX11(self->window, self->options);
    }
#else
    (void)self;
#endif
}

void WindowHost::Impl::onMap(GtkWidget* widget, Impl* self)
{
#ifdef GDK_WINDOWING_X11
    placeOnX11(GTK_WINDOW(widget), self->options);
    if (self->options.keepAbove) {
        keepAboveOnX11(GTK_WINDOW(widget));
    }
    // Without a window manager nothing moves the window onto its monitor.
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
    if (self->monitorOrigin && surface && GDK_IS_X11_SURFACE(surface)) {
        Display* xdisplay = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
        const int scale = gdk_surface_get_scale_factor(surface);
        XMoveWindow(xdisplay, gdk_x11_surface_get_xid(surface), static_cast<int>(self->monitorOrigin->x * scale),
            static_cast<int>(self->monitorOrigin->y * scale));
        XFlush(xdisplay);
    }
#else
    (void)widget;
    (void)self;
#endif
}

std::optional<ui::Point> WindowHost::positionOnScreen() const
{
#ifdef GDK_WINDOWING_X11
    if (!impl_->window || !gtk_widget_get_mapped(GTK_WIDGET(impl_->window))) {
        return std::nullopt;
    }
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(impl_->window));
    if (!surface || !GDK_IS_X11_SURFACE(surface)) {
        return std::nullopt;
    }
    GdkDisplay* display = gdk_surface_get_display(surface);
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(xdisplay, gdk_x11_surface_get_xid(surface), gdk_x11_display_get_xrootwindow(display), 0, 0,
        &rootX, &rootY, &child);
    const double scale = gdk_surface_get_scale_factor(surface);
    return ui::Point{rootX / scale, rootY / scale};
#else
    return std::nullopt;
#endif
}

std::optional<ui::Point> WindowHost::pointerPosition() const
{
    ui::requireMainThread("WindowHost");
    if (!impl_->window || !gtk_widget_get_realized(GTK_WIDGET(impl_->window))) {
        return std::nullopt;
    }
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(impl_->window));
    GdkSeat* seat = surface ? gdk_display_get_default_seat(gdk_surface_get_display(surface)) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    double pointerX = 0, pointerY = 0;
    if (!pointer) {
        return std::nullopt;
    }
    // Answers whether the pointer is over the window. X11 gives the place either way; Wayland
    // tells a window where the pointer is only while it is over the window (else a made-up place).
    const bool over = gdk_surface_get_device_position(surface, pointer, &pointerX, &pointerY, nullptr);
    if (!over && !onX11Display(gdk_surface_get_display(surface))) {
        return std::nullopt;
    }
    return ui::Point{pointerX, pointerY};
}

void WindowHost::setPositionOnScreen(ui::Point position)
{
    ui::requireMainThread("WindowHost");
    impl_->options.position = position;
    if (impl_->window && !onX11Display(gtk_widget_get_display(GTK_WIDGET(impl_->window)))) {
        impl_->placeInsideSurface();
        return;
    }
    impl_->keepSizeBeyondScreen();
#ifdef GDK_WINDOWING_X11
    if (!impl_->window || !gtk_widget_get_mapped(GTK_WIDGET(impl_->window))) {
        return; // put there when the window maps
    }
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(impl_->window));
    if (!surface || !GDK_IS_X11_SURFACE(surface)) {
        return;
    }
    Display* xdisplay = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    const int scale = gdk_surface_get_scale_factor(surface);
    XMoveWindow(xdisplay, gdk_x11_surface_get_xid(surface), static_cast<int>(std::lround(position.x * scale)),
        static_cast<int>(std::lround(position.y * scale)));
    XFlush(xdisplay);
#endif
}

std::optional<ui::Point> WindowHost::placedPosition() const
{
    return impl_->options.position;
}

void WindowHost::align(WindowAlignment alignment, ui::LayoutDirection direction, DisplayID display)
{
    align(alignment, direction, display, *DisplayProvider::system());
}

void WindowHost::align(
    WindowAlignment alignment, ui::LayoutDirection direction, DisplayID display, DisplayProvider& displays)
{
    ui::requireMainThread("WindowHost");
    const auto screen = displays.screen(display);
    if (!screen) {
        return;
    }
    // Where windows cannot be placed (Wayland), the window shows its content at its place on this
    // screen (placeInsideSurface).
    impl_->placementScreen = *screen;
    // The main screen's frame turns X11 coordinates into placement ones and back.
    const ui::Rect main = displays.mainScreen() ? displays.mainScreen()->frame : screen->frame;
    const ui::Size window = size();
    const auto origin = alignedOrigin(alignment, direction, placementFrame(screen->frame, main), window);
    if (!origin) {
        // No new place: the window is put where it is.
        if (auto current = positionOnScreen() ? positionOnScreen() : placedPosition()) {
            setPositionOnScreen(*current);
        }
        return;
    }
    setPositionOnScreen(x11TopLeft(*origin, window, main));
}

} // namespace platform::gtk
