#include "platform/gtk/WindowHost.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "platform/dispatch/MainQueueTask.h"
#include "platform/gtk/AccessibleLayer.h"
#include "platform/gtk/AssistiveTechnology.h"
#include "platform/gtk/CanvasWidget.h"
#include "platform/gtk/DisplayProvider.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/Gtk.h"
#include "platform/gtk/WindowHostImpl.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controls/Help.h"
#include "platform/ui/controls/TextSelection.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::gtk {

namespace {

// The longest a window shown and not yet drawn holds idle work (a slow display, a window that never
// draws), in milliseconds.
constexpr unsigned windowIdleHoldLimit = 5000;

// The views' clipboard (what a selected text's Copy and Ctrl+C write to): the display's own
// clipboard, which other programs paste from.
class DisplayClipboard : public ui::Clipboard {
public:
    explicit DisplayClipboard(GdkDisplay* display)
        : display_(display)
    {
    }
    void setText(const std::string& text) override
    {
        gdk_clipboard_set_text(gdk_display_get_clipboard(display_), text.c_str());
    }

private:
    GdkDisplay* display_;
};

ui::Size firstMonitorSize()
{
    GListModel* monitors = gdk_display_get_monitors(gdk_display_get_default());
    if (g_list_model_get_n_items(monitors) > 0) {
        auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
        GdkRectangle geometry;
        gdk_monitor_get_geometry(monitor, &geometry);
        g_object_unref(monitor);
        return {static_cast<double>(geometry.width), static_cast<double>(geometry.height)};
    }
    return {800, 600};
}

} // namespace

// Written without the C library's number formatting, which follows the locale.
void setWindowBackground(GtkCssProvider* provider, ui::Color colour)
{
    const auto byte = [](double value) { return std::to_string(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    const long alpha = std::lround(std::clamp(colour.a, 0.0, 1.0) * 1000);
    const std::string fraction = std::to_string(alpha % 1000);
    const std::string css = "window { background: rgba(" + byte(colour.r) + "," + byte(colour.g) + "," + byte(colour.b)
        + "," + std::to_string(alpha / 1000) + "." + std::string(3 - fraction.size(), '0') + fraction + "); }";
    gtk_css_provider_load_from_data(provider, css.c_str(), -1);
}

WindowHost::Impl::~Impl()
{
    *alive = false;
    if (viewHost) {
        viewHost->setDidUpdate({});
        viewHost->setFrameRequest({});
    }
    if (inputMethod) {
        g_signal_handlers_disconnect_by_data(inputMethod.get(), this);
    }
    if (!window) {
        return;
    }
    GtkWindow* closing = window;
    forgetWindow();
    gtk_window_destroy(closing);
}

// Our handlers leave the window and what it owns; nothing of ours is called from it again.
void WindowHost::Impl::forgetWindow()
{
    idleHold.reset();
    stopTicking();
    slots.clear();
    accessibility.reset();
    canvasForgetDelegate(canvas);
    for (gpointer source : signalSources) {
        g_signal_handlers_disconnect_by_data(source, this);
    }
    signalSources.clear();
    stopCountingFrames();
#ifdef GDK_WINDOWING_X11
    g_signal_handlers_disconnect_by_func(
        gtk_widget_get_display(GTK_WIDGET(window)), reinterpret_cast<gpointer>(onXEvent), this);
#endif
    g_signal_handlers_disconnect_by_data(window, this);
    window = nullptr;
    canvas = nullptr;
    surfaceFrame = nullptr;
    canvasHold = nullptr;
}

void WindowHost::Impl::connect(gpointer instance, const char* signal, GCallback callback)
{
    g_signal_connect(instance, signal, callback, this);
    if (instance != window && instance != inputMethod.get()) {
        signalSources.push_back(instance);
    }
}

std::unique_ptr<WindowHost> WindowHost::create(const ui::View& root, WindowOptions options)
{
    if (!initializeGtk()) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    Impl* self = impl.get();
    impl->options = std::move(options);
    ui::Size size = impl->options.size ? *impl->options.size : firstMonitorSize();
    auto* monitor = impl->options.monitor && !impl->options.size
        ? static_cast<GdkMonitor*>(nativeMonitor(*impl->options.monitor))
        : nullptr;
    if (monitor) {
        GdkRectangle geometry;
        gdk_monitor_get_geometry(monitor, &geometry);
        size = {static_cast<double>(geometry.width), static_cast<double>(geometry.height)};
        impl->monitorOrigin = ui::Point{static_cast<double>(geometry.x), static_cast<double>(geometry.y)};
    }
    // The root hands its tooltips to the window, which shows the one under a resting pointer; the
    // views copy to the display's clipboard.
    impl->viewHost = std::make_unique<ui::ViewHost>(
        root.onPreferenceChange<ui::HelpTooltipsKey>(
            [tooltips = impl->tooltips](const std::vector<ui::HelpTooltip>& value) { *tooltips = value; }),
        size,
        ui::EnvironmentValues().with<ui::ClipboardKey>(std::make_shared<DisplayClipboard>(gdk_display_get_default())));
    impl->displayList = impl->viewHost->displayList();

    impl->window = GTK_WINDOW(gtk_window_new());
    GtkWindow* window = impl->window;
    gtk_window_set_title(window, impl->options.title.c_str());
    gtk_window_set_decorated(window, impl->options.decorated ? TRUE : FALSE);
    gtk_window_set_deletable(window, impl->options.closable ? TRUE : FALSE);
    gtk_window_set_resizable(window, impl->options.resizable ? TRUE : FALSE);
    gtk_widget_set_opacity(GTK_WIDGET(window), std::clamp(impl->options.alpha, 0.0, 1.0));
    gtk_window_set_default_size(window, static_cast<int>(size.width), static_cast<int>(size.height));
    if (monitor) {
        gtk_window_fullscreen_on_monitor(window, monitor);
    } else if (!impl->options.size) {
        gtk_window_fullscreen(window);
    }
    // What shows where no view draws is the window's background, not the theme's.
    impl->windowStyle = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
    setWindowBackground(impl->windowStyle.get(), impl->options.background);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
        GTK_STYLE_PROVIDER(impl->windowStyle.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    impl->blankCursor = GObjectPtr<GdkCursor>::adopt(gdk_cursor_new_from_name("none", nullptr));
    if (impl->options.hideCursor) {
        gtk_widget_set_cursor(GTK_WIDGET(window), impl->blankCursor.get());
    }

    impl->canvasHold = GObjectPtr<GtkWidget>::adopt(canvasNew(self));
    impl->canvas = impl->canvasHold.get();
    // The canvas has no name for a screen reader (its elements have theirs): an empty label keeps
    // GTK from naming it after its type.
    gtk_accessible_update_property(GTK_ACCESSIBLE(impl->canvas), GTK_ACCESSIBLE_PROPERTY_LABEL, "", -1);
    if (impl->options.minimumSize) {
        gtk_widget_set_size_request(impl->canvas, static_cast<int>(impl->options.minimumSize->width),
            static_cast<int>(impl->options.minimumSize->height));
    }
    gtk_window_set_child(window, impl->canvas);
    impl->setUpInput();
    // Sees every event first, for the input observer; lets each one go on.
    GtkEventController* everything = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(everything, GTK_PHASE_CAPTURE);
    impl->connect(everything, "event", G_CALLBACK(Impl::onAnyEvent));
    gtk_widget_add_controller(GTK_WIDGET(window), everything);
    impl->accessibility = std::make_unique<AccessibleLayer>(impl->canvas, *impl->viewHost,
        impl->options.assistiveTechnology ? impl->options.assistiveTechnology : AssistiveTechnology::ofSession());
    // Focus moving onto an element's widget inside the canvas leaves the input method unfocused.
    impl->accessibility->setFocusMoved([self] { gtk_im_context_focus_in(self->inputMethod.get()); });

    impl->connect(window, "close-request", G_CALLBACK(Impl::onCloseRequest));
    impl->connect(window, "destroy", G_CALLBACK(Impl::onDestroy));
    impl->connect(window, "realize", G_CALLBACK(Impl::onRealize));
    impl->connect(window, "unrealize", G_CALLBACK(Impl::onUnrealize));
    impl->connect(window, "map", G_CALLBACK(Impl::onMap));
    impl->connect(window, "notify::is-active", G_CALLBACK(Impl::onActiveChanged));
    impl->connect(impl->canvas, "unmap", G_CALLBACK(Impl::onCanvasUnmap));
    impl->viewHost->setDidUpdate([self] { self->viewsChanged(); });
    impl->viewHost->setFrameRequest([self] { return self->askFrame(); });
    impl->viewsChanged();
    return std::unique_ptr<WindowHost>(new WindowHost(std::move(impl)));
}

std::optional<ui::Rect> WindowHost::firstMonitorFrame()
{
    if (!initializeGtk()) {
        return std::nullopt;
    }
    GdkDisplay* display = gdk_display_get_default();
    if (!display) {
        return std::nullopt;
    }
    GListModel* monitors = gdk_display_get_monitors(display);
    if (g_list_model_get_n_items(monitors) == 0) {
        return std::nullopt;
    }
    auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    g_object_unref(monitor);
    return ui::Rect(geometry.x, geometry.y, geometry.width, geometry.height);
}

WindowHost::WindowHost(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

WindowHost::~WindowHost() = default;

ui::ViewHost& WindowHost::viewHost()
{
    return *impl_->viewHost;
}

void WindowHost::present()
{
    ui::requireMainThread("WindowHost");
    if (!impl_->window) {
        return;
    }
    if (impl_->frames == 0 && !impl_->idleHold)
        impl_->idleHold = holdIdleWork(windowIdleHoldLimit);
    gtk_window_present(impl_->window);
    gtk_widget_grab_focus(impl_->canvas);
}

void WindowHost::showWithoutActivating()
{
    ui::requireMainThread("WindowHost");
    if (!impl_->window) {
        return;
    }
    // Shown as a new window is, without the raise and the focus request of a presentation.
    if (impl_->frames == 0 && !impl_->idleHold)
        impl_->idleHold = holdIdleWork(windowIdleHoldLimit);
    gtk_widget_set_visible(GTK_WIDGET(impl_->window), TRUE);
    gtk_widget_grab_focus(impl_->canvas);
}

void WindowHost::close()
{
    ui::requireMainThread("WindowHost");
    if (impl_->window) {
        gtk_window_destroy(impl_->window);
    }
}

bool WindowHost::isOpen() const
{
    return impl_->window != nullptr;
}

void WindowHost::runUntilClosed()
{
    while (impl_->window) {
        g_main_context_iteration(nullptr, TRUE);
    }
    // The window was the program's: its end is the application's.
    NotificationCenter::defaultCenter().post(std::string(ApplicationNotification::willTerminate));
}

ui::Size WindowHost::size() const
{
    return impl_->viewHost->size();
}

double WindowHost::scale() const
{
    return impl_->canvas ? gtk_widget_get_scale_factor(impl_->canvas) : 1;
}

void WindowHost::setKeyHandler(std::function<bool(const KeyEvent&)> handler)
{
    impl_->keyHandler = std::move(handler);
}

void WindowHost::setTextHandler(std::function<void(const std::string&)> handler)
{
    impl_->textHandler = std::move(handler);
}

void WindowHost::setCloseRequestHandler(std::function<void()> handler)
{
    impl_->closeRequestHandler = std::move(handler);
}

void WindowHost::setClosedHandler(std::function<void()> handler)
{
    impl_->closedHandler = std::move(handler);
}

void WindowHost::setMinimizedHandler(std::function<void(bool minimized)> handler)
{
    impl_->minimizedHandler = std::move(handler);
}

bool WindowHost::isMinimized() const
{
    return impl_->minimized;
}

double WindowHost::alpha() const
{
    return impl_->window ? gtk_widget_get_opacity(GTK_WIDGET(impl_->window)) : impl_->options.alpha;
}

void WindowHost::setAlpha(double alpha)
{
    impl_->options.alpha = std::clamp(alpha, 0.0, 1.0);
    if (impl_->window) {
        gtk_widget_set_opacity(GTK_WIDGET(impl_->window), impl_->options.alpha);
    }
}

void WindowHost::raise()
{
    ui::requireMainThread("WindowHost");
    if (impl_->window) {
        gtk_window_present(impl_->window);
    }
}

void WindowHost::setResizedHandler(std::function<void(ui::Size)> handler)
{
    impl_->resizedHandler = std::move(handler);
}

void WindowHost::setFirstFrameHandler(std::function<void()> handler)
{
    impl_->firstFrameHandler = std::move(handler);
}

void WindowHost::setMappedHandler(std::function<void()> handler)
{
    impl_->mappedHandler = std::move(handler);
}

std::uint64_t WindowHost::framesDrawn() const
{
    return impl_->frames;
}

std::uint64_t WindowHost::contentPaints() const
{
    return impl_->paints;
}

std::uint64_t WindowHost::pixelsPainted() const
{
    return impl_->pixelsPainted;
}

std::optional<std::string> WindowHost::tooltipAt(ui::Point point) const
{
    return ui::tooltipAt(*impl_->tooltips, point);
}

void* WindowHost::nativeWindow() const
{
    return impl_->window;
}

} // namespace platform::gtk
