#include "platform/gtk/WindowHost.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
// After Xlib, which gdkx.h brings.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#endif

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueTask.h"
#include "platform/gtk/AccessibleLayer.h"
#include "platform/gtk/CanvasWidget.h"
#include "platform/gtk/DisplayProvider.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/Gtk.h"
#include "platform/gtk/NativePlacement.h"
#include "platform/gtk/NativeWidget.h"
#include "platform/gtk/Textures.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controls/Help.h"
#include "platform/ui/controls/TextSelection.h"
#include "platform/ui/render/Painter.h"
#include "platform/ui/render/RetainedCanvas.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::gtk {

namespace {

// The longest a window shown and not yet drawn holds idle work (a slow display, a window that never
// draws), in milliseconds.
constexpr unsigned windowIdleHoldLimit = 5000;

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
    cairo_surface_t* server = cairo_xlib_surface_create(display, GDK_SURFACE_XID(surface),
        DefaultVisual(display, DefaultScreen(display)), width, height);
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

// Holds one reference to a render node.
struct RenderNodeUnref {
    void operator()(GskRenderNode* node) const { gsk_render_node_unref(node); }
};
using RenderNodePtr = std::unique_ptr<GskRenderNode, RenderNodeUnref>;

// The render node of a tile of the kept drawing, at its place in points: a drawing node for the
// cairo renderer (see drawingNodeFromBitmap), a texture for a GL renderer, which uploads a texture
// once and forgets it with the texture, where it would show a drawing node at a freed one's
// address with the freed one's pixels (a tile of an earlier frame or window).
GskRenderNode* tileNode(const ui::RetainedCanvas::Tile& tile, double scale, bool drawnWithCairo)
{
    const graphene_rect_t bounds = GRAPHENE_RECT_INIT(static_cast<float>(tile.x / scale),
        static_cast<float>(tile.y / scale), static_cast<float>(tile.width / scale), static_cast<float>(tile.height / scale));
    if (drawnWithCairo) {
        return drawingNodeFromBitmap(tile.bitmap, tile.width, tile.height, bounds);
    }
    GObjectPtr<GdkTexture> texture = GObjectPtr<GdkTexture>::adopt(textureFromBitmap(tile.bitmap, tile.width, tile.height));
    return gsk_texture_node_new(texture.get(), &bounds);
}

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

GskTransform* toGsk(const ui::AffineTransform& t)
{
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1) {
        graphene_point_t offset = GRAPHENE_POINT_INIT(static_cast<float>(t.tx), static_cast<float>(t.ty));
        return gsk_transform_translate(nullptr, &offset);
    }
    graphene_matrix_t matrix;
    graphene_matrix_init_from_2d(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return gsk_transform_matrix(nullptr, &matrix);
}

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

// The window's own background: the colour where nothing of the window draws (the toolkit's theme
// would paint its grey there). Written without the C library's number formatting, which follows
// the locale.
void setWindowBackground(GtkCssProvider* provider, ui::Color colour)
{
    const auto byte = [](double value) { return std::to_string(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    const long alpha = std::lround(std::clamp(colour.a, 0.0, 1.0) * 1000);
    const std::string fraction = std::to_string(alpha % 1000);
    const std::string css = "window { background: rgba(" + byte(colour.r) + "," + byte(colour.g) + "," + byte(colour.b)
        + "," + std::to_string(alpha / 1000) + "." + std::string(3 - fraction.size(), '0') + fraction + "); }";
    gtk_css_provider_load_from_data(provider, css.c_str(), -1);
}

bool samePlacement(const NativePlacement& a, const NativePlacement& b)
{
    return a.content == b.content && a.frame == b.frame && a.transform == b.transform && a.visible == b.visible
        && a.opacity == b.opacity;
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
        const int w = static_cast<int>(std::lround(size.width * scale));
        const int h = static_cast<int>(std::lround(size.height * scale));
        if (!(hints->flags & flag) || width != w || height != h) {
            hints->flags |= flag;
            width = w;
            height = h;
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
    const int x = static_cast<int>(std::lround(position->x * scale));
    const int y = static_cast<int>(std::lround(position->y * scale));
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    XGetWMNormalHints(xdisplay, xid, hints, &supplied);
    hints->flags |= USPosition | PPosition;
    hints->x = x;
    hints->y = y;
    XSetWMNormalHints(xdisplay, xid, hints);
    XFree(hints);
    XMoveWindow(xdisplay, xid, x, y);
    XFlush(xdisplay);
}
#endif

// The observer of every window without one of its own (main thread).
std::function<void(const InputEvent&)>& applicationInputObserver()
{
    static std::function<void(const InputEvent&)> observer;
    return observer;
}

} // namespace

// One piece of native content the window shows.
struct Slot {
    std::shared_ptr<NativeWidgetContent> content;
    GtkWidget* slot = nullptr; // owned by the canvas
    NativePlacement placement;
    SignalConnection cursorWatch;

    Slot() = default;
    Slot(Slot&&) = default;
    Slot& operator=(Slot&&) = default;
};

struct WindowHost::Impl final : CanvasDelegate {
    WindowOptions options;
    std::unique_ptr<ui::ViewHost> viewHost;
    // GTK owns the window until it is closed; null from then on. The canvas
    // (and the controllers it owns) we hold ourselves, so that it outlives the
    // window's disposal long enough to take our handlers off.
    GtkWindow* window = nullptr;
    GtkWidget* canvas = nullptr;
    GObjectPtr<GtkWidget> canvasHold;
    std::vector<gpointer> signalSources; // what our handlers are connected to, besides the window
    GdkFrameClock* frameClock = nullptr;
    GObjectPtr<GtkIMContext> inputMethod;
    GtkEventController* keyController = nullptr; // owned by the canvas
    GObjectPtr<GdkCursor> blankCursor;
    std::unique_ptr<AccessibleLayer> accessibility;

    ui::DisplayList displayList;
    bool contentDirty = true;
    // The drawing kept from frame to frame, in tiles, and a render node drawing each tile's
    // pixels: a tile that did not change hands GTK the same node, which its renderer then leaves
    // alone.
    ui::RetainedCanvas retained;
    std::vector<RenderNodePtr> tileNodes;
    std::vector<std::uint64_t> tileVersions;
    bool tileNodesForCairo = false; // the tile nodes are drawing nodes, for the cairo renderer
    std::uint64_t pixelsPainted = 0;
    // The drawn content's opacity: the canvas widget is left out of frames at 0, and between 0
    // and 1 each tile is drawn through an opacity node of its own (GTK's cairo renderer composes
    // an opacity node through an offscreen group of the node's size: a tile's, not the window's).
    double contentOpacity = 1;
    std::vector<NativePlacement> placements;
    std::vector<Slot> slots;
    bool allocating = false;
    bool slotsPending = false;

    std::uint64_t frames = 0;
    // The views' motion runs on the window's frame clock while the canvas shows: one step of it
    // for each frame painted, none wasted between two. The tick callback stays only while the
    // views ask for frames.
    guint tickCallback = 0;
    bool frameAsked = false;
    cairo_surface_t* frameMemory = nullptr; // see holdFrameMemory, while the tick callback runs
    // Shown and not yet drawn: work queued to run when the main loop is idle waits until a tenth
    // of a second after the first frame that holds the content (the loop turns idle while the
    // display server maps the window, and between that frame and the window's empty first one).
    std::shared_ptr<void> idleHold;
    std::uint64_t paints = 0;
    ui::Point lastPointer;
    ui::Point dragStart;
    bool dragging = false;

    std::vector<unsigned> keysUsedByViews; // pressed keys the views took, until released
    std::function<bool(const KeyEvent&)> keyHandler;
    std::function<void(const std::string&)> textHandler;
    std::function<void()> closeRequestHandler;
    std::function<void()> closedHandler;
    std::function<void(bool)> minimizedHandler;
    bool minimized = false;
    std::function<void()> firstFrameHandler;
    // The frame clock's count of the frame whose paint drew the content, if any did: a canvas at
    // opacity 0 (the fade's start) is left out of the frame, which then holds none of the page.
    std::optional<std::int64_t> contentDrawnInFrame;
    std::function<void(ui::Size)> resizedHandler;
    ui::Size allocated;
    std::function<void()> mappedHandler;
    std::function<void(const InputEvent&)> inputObserver;
    // The help texts of the views, with their frames, as the root hands them up after layout.
    std::shared_ptr<std::vector<ui::HelpTooltip>> tooltips = std::make_shared<std::vector<ui::HelpTooltip>>();
    std::optional<ui::Point> monitorOrigin; // where a window full screen on a chosen monitor goes
    GObjectPtr<GtkCssProvider> windowStyle;
    // Where the windowing system places windows itself (Wayland): a window put at a place on a
    // screen fills that screen and shows its content at the place, in this frame (owned by the
    // window); the screen is the one it was aligned on, else the one it lies on most.
    GtkWidget* surfaceFrame = nullptr;
    std::optional<Screen> placementScreen;

    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    ~Impl()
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
    void forgetWindow()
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

    void connect(gpointer instance, const char* signal, GCallback callback)
    {
        g_signal_connect(instance, signal, callback, this);
        if (instance != window && instance != inputMethod.get()) {
            signalSources.push_back(instance);
        }
    }

    void stopCountingFrames()
    {
        if (frameClock) {
            g_signal_handlers_disconnect_by_data(frameClock, this);
            g_object_unref(frameClock);
            frameClock = nullptr;
        }
    }

    // The views want their next frame: true when the window's next frame runs it. A window that
    // does not show (hidden, minimised: its frame clock stands still) leaves it to their timer.
    bool askFrame()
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

    static gboolean onTick(GtkWidget*, GdkFrameClock*, gpointer data)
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

    void releaseFrameMemory()
    {
        if (frameMemory) {
            cairo_surface_destroy(std::exchange(frameMemory, nullptr));
        }
    }

    // No more frames from this window (it is hidden or going): a frame it was asked for runs on
    // the views' own timer.
    void stopTicking()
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

    static void onCanvasUnmap(GtkWidget*, Impl* self) { self->stopTicking(); }

    // The views changed: take their new drawing and the new places of native content.
    void viewsChanged()
    {
        if (!canvas) {
            return;
        }
        displayList = viewHost->displayList();
        contentDirty = true;
        updatePlacements();
        // Frames from the window's clock: the views move frame after frame.
        accessibility->setNeedsUpdate(tickCallback ? AccessibleLayer::Pace::moving : AccessibleLayer::Pace::resting);
        gtk_widget_queue_draw(canvas);
    }

    void updatePlacements()
    {
        auto next = nativePlacements(displayList, viewHost->size());
        bool same = next.size() == placements.size();
        for (std::size_t i = 0; same && i < next.size(); ++i) {
            same = samePlacement(next[i], placements[i]);
        }
        if (same) {
            return;
        }
        placements = std::move(next);
        if (allocating) {
            // Widgets cannot join or leave the canvas while GTK places it.
            if (!slotsPending) {
                slotsPending = true;
                std::weak_ptr<bool> weak = alive;
                DispatchQueue::main().async([this, weak] {
                    if (weak.lock() && canvas) {
                        slotsPending = false;
                        syncSlots();
                    }
                });
            }
            return;
        }
        syncSlots();
    }

    // Parents the widgets of the content now placed, in paint order, and takes
    // away those of content that left.
    void syncSlots()
    {
        std::vector<Slot> next;
        for (const auto& placement : placements) {
            auto content = std::dynamic_pointer_cast<NativeWidgetContent>(placement.content);
            GtkWidget* widget = content ? content->widget() : nullptr;
            if (!widget) {
                continue;
            }
            auto found = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.content == content; });
            Slot slot;
            if (found != slots.end()) {
                slot = std::move(*found);
                slots.erase(found);
            } else {
                slot.content = content;
                slot.slot = slotNew();
                if (GtkWidget* parent = gtk_widget_get_parent(widget)) {
                    // Shown by another window before: it moves here.
                    slotSetChild(parent, nullptr);
                }
                slotSetChild(slot.slot, widget);
                gtk_widget_set_parent(slot.slot, canvas);
                bool input = content->takesInput();
                gtk_widget_set_can_target(slot.slot, input);
                gtk_widget_set_can_target(widget, input);
                if (options.hideCursor) {
                    hideCursorOf(widget, slot);
                }
            }
            slot.placement = placement;
            gtk_widget_set_opacity(slot.slot, std::clamp(placement.opacity, 0.0, 1.0));
            next.push_back(std::move(slot));
        }
        for (auto& gone : slots) {
            slotSetChild(gone.slot, nullptr);
            gtk_widget_unparent(gone.slot);
        }
        slots = std::move(next);
        // Paint order: later content above earlier.
        GtkWidget* previous = nullptr;
        for (auto& slot : slots) {
            gtk_widget_insert_after(slot.slot, canvas, previous);
            previous = slot.slot;
        }
        gtk_widget_queue_allocate(canvas);
    }

    void hideCursorOf(GtkWidget* widget, Slot& slot)
    {
        // Web pages set their own cursor on their widget; the kiosk shows none.
        gtk_widget_set_cursor(widget, blankCursor.get());
        slot.cursorWatch
            = SignalConnection(widget, "notify::cursor", G_CALLBACK(+[](GtkWidget* w, GParamSpec*, Impl* self) {
                  if (gtk_widget_get_cursor(w) != self->blankCursor.get()) {
                      gtk_widget_set_cursor(w, self->blankCursor.get());
                  }
              }),
                this);
    }

    // The screen a placed window goes on: the one it was aligned on, else the one it lies on most.
    std::optional<Screen> screenOfPlace() const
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
    void keepSizeBeyondScreen()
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
    void placeInsideSurface()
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

    // CanvasDelegate

    void canvasSnapshot(GtkSnapshot* snapshot, int width, int height) override
    {
        if (frameClock && gtk_widget_get_opacity(canvas) > 0) {
            contentDrawnInFrame = gdk_frame_clock_get_frame_counter(frameClock);
        }
        double scale = gtk_widget_get_scale_factor(canvas);
        int pixelWidth = static_cast<int>(std::ceil(width * scale));
        int pixelHeight = static_cast<int>(std::ceil(height * scale));
        if (pixelWidth <= 0 || pixelHeight <= 0) {
            return;
        }
        // Native content hiding all of the canvas (a full-screen video) leaves the views out of the
        // frame, and unpainted until they show again: GTK 4.8's cairo renderer copies a texture
        // into a new surface at each draw, the whole window's at every frame of the video.
        const bool hidden = std::any_of(
            slots.begin(), slots.end(), [&](const Slot& slot) { return hidesCanvas(slot, width, height); });
        if (!hidden
            && (contentDirty || retained.width() != pixelWidth || retained.height() != pixelHeight
                || tileNodes.empty())) {
            // Only what changed is painted again, into tiles of their own (the textures handed
            // out before may still be on their way to the screen).
            const std::uint64_t painted
                = retained.update(displayList, pixelWidth, pixelHeight, scale, options.background);
            contentDirty = false;
            if (painted > 0) {
                pixelsPainted += painted;
                ++paints;
            }
        }
        if (!hidden) {
            const auto& tiles = retained.tiles();
            const bool drawnWithCairo = GSK_IS_CAIRO_RENDERER(gtk_native_get_renderer(GTK_NATIVE(window)));
            if (tileNodes.size() != tiles.size() || tileNodesForCairo != drawnWithCairo) {
                tileNodes.clear();
                tileNodes.resize(tiles.size());
                tileVersions.assign(tiles.size(), 0);
                tileNodesForCairo = drawnWithCairo;
            }
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                if (!tileNodes[i] || tileVersions[i] != tiles[i].version) {
                    tileNodes[i].reset(tileNode(tiles[i], scale, drawnWithCairo));
                    tileVersions[i] = tiles[i].version;
                }
            }
        }
        // With native content over the tiles, one opacity node holds both, as they blend together.
        const bool fading = contentOpacity < 1;
        const bool fadingTiles = fading && slots.empty();
        if (fading && !fadingTiles) {
            gtk_snapshot_push_opacity(snapshot, contentOpacity);
        }
        if (!hidden) {
            const auto& tiles = retained.tiles();
            for (std::size_t i = 0; i < tiles.size() && i < tileNodes.size(); ++i) {
                if (fadingTiles) {
                    gtk_snapshot_push_opacity(snapshot, contentOpacity);
                }
                gtk_snapshot_append_node(snapshot, tileNodes[i].get());
                if (fadingTiles) {
                    gtk_snapshot_pop(snapshot);
                }
            }
        }
        for (auto& slot : slots) {
            gtk_widget_snapshot_child(canvas, slot.slot, snapshot);
        }
        if (fading && !fadingTiles) {
            gtk_snapshot_pop(snapshot);
        }
    }

    // Whether a slot's widget hides all of a canvas of this size: shown, at full opacity, painting
    // all of itself opaque, and placed without rotation or skew over the whole canvas, inside its
    // slot's clip.
    bool hidesCanvas(const Slot& slot, int width, int height) const
    {
        GtkWidget* child = slotChild(slot.slot);
        if (!child || !gtk_widget_is_drawable(slot.slot) || !gtk_widget_is_drawable(child)
            || gtk_widget_get_opacity(slot.slot) < 1 || gtk_widget_get_opacity(child) < 1
            || !slot.content->coversWidget()) {
            return false;
        }
        graphene_matrix_t toCanvas;
        double xx = 0, yx = 0, xy = 0, yy = 0, dx = 0, dy = 0;
        if (!gtk_widget_compute_transform(child, canvas, &toCanvas) || !graphene_matrix_is_2d(&toCanvas)
            || !graphene_matrix_to_2d(&toCanvas, &xx, &yx, &xy, &yy, &dx, &dy) || yx != 0 || xy != 0 || xx <= 0
            || yy <= 0) {
            return false;
        }
        const auto covers = [&](GtkWidget* widget) {
            graphene_rect_t bounds;
            return gtk_widget_compute_bounds(widget, canvas, &bounds) && bounds.origin.x <= 0 && bounds.origin.y <= 0
                && bounds.origin.x + bounds.size.width >= static_cast<float>(width)
                && bounds.origin.y + bounds.size.height >= static_cast<float>(height);
        };
        return covers(slot.slot) && covers(child);
    }

    void canvasAllocate(int width, int height) override
    {
        allocating = true;
        const ui::Size size{static_cast<double>(width), static_cast<double>(height)};
        viewHost->setSize(size);
        if (size != allocated) {
            allocated = size;
            if (resizedHandler) {
                auto handler = resizedHandler;
                handler(size);
            }
        }
        for (auto& slot : slots) {
            // A new size moves content at once; content that came or went
            // joins or leaves on the next turn.
            auto now = std::find_if(placements.begin(), placements.end(),
                [&](const NativePlacement& p) { return p.content == slot.content; });
            if (now != placements.end()) {
                slot.placement = *now;
            }
            const NativePlacement& p = slot.placement;
            double x = std::floor(p.visible.minX()), y = std::floor(p.visible.minY());
            int w = static_cast<int>(std::ceil(p.visible.maxX()) - x);
            int h = static_cast<int>(std::ceil(p.visible.maxY()) - y);
            // The child sits at its frame, seen from the slot's corner.
            ui::AffineTransform child = ui::AffineTransform::translation(p.frame.minX(), p.frame.minY())
                                            .then(p.transform)
                                            .then(ui::AffineTransform::translation(-x, -y));
            slotPlaceChild(slot.slot, static_cast<int>(std::lround(p.frame.width())),
                static_cast<int>(std::lround(p.frame.height())), toGsk(child));
            graphene_point_t origin = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
            gtk_widget_allocate(slot.slot, w, h, -1, gsk_transform_translate(nullptr, &origin));
        }
        accessibility->allocate(width, height);
        allocating = false;
    }

    // Input

    bool pickedCanvas(double x, double y) const
    {
        return gtk_widget_pick(canvas, x, y, GTK_PICK_DEFAULT) == canvas;
    }

    static void onDragBegin(GtkGestureDrag* gesture, double x, double y, Impl* self)
    {
        // A press on a web page belongs to the page.
        if (!self->pickedCanvas(x, y)) {
            gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_DENIED);
            return;
        }
        gtk_widget_grab_focus(self->canvas);
        self->dragging = true;
        self->dragStart = {x, y};
        self->viewHost->pointerDown(self->dragStart);
    }

    // A click of the secondary button goes to the views (a context menu); a web page keeps its own.
    static void onSecondaryPressed(GtkGestureClick* gesture, int, double x, double y, Impl* self)
    {
        if (!self->pickedCanvas(x, y)) {
            gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_DENIED);
            return;
        }
        gtk_widget_grab_focus(self->canvas);
        self->viewHost->secondaryClick({x, y});
    }

    static gboolean onQueryTooltip(GtkWidget*, int x, int y, gboolean keyboardMode, GtkTooltip* tooltip, Impl* self)
    {
        if (keyboardMode) {
            return FALSE;
        }
        const auto text = ui::tooltipAt(*self->tooltips, {static_cast<double>(x), static_cast<double>(y)});
        if (!text) {
            return FALSE;
        }
        gtk_tooltip_set_text(tooltip, text->c_str());
        return TRUE;
    }

    // When the windowing system says the event being handled happened: a flick's speed comes from
    // these stamps, not from when the events are handled.
    static std::optional<double> eventSeconds(GtkGestureDrag* gesture)
    {
        const guint32 time = gtk_event_controller_get_current_event_time(GTK_EVENT_CONTROLLER(gesture));
        return time ? std::optional<double>(time / 1000.0) : std::nullopt;
    }

    static void onDragUpdate(GtkGestureDrag* gesture, double dx, double dy, Impl* self)
    {
        if (self->dragging) {
            self->viewHost->pointerMove({self->dragStart.x + dx, self->dragStart.y + dy}, eventSeconds(gesture));
        }
    }

    static void onDragEnd(GtkGestureDrag* gesture, double dx, double dy, Impl* self)
    {
        if (self->dragging) {
            self->dragging = false;
            self->viewHost->pointerUp({self->dragStart.x + dx, self->dragStart.y + dy}, eventSeconds(gesture));
        }
    }

    static void onGestureCancel(GtkGesture*, GdkEventSequence*, Impl* self)
    {
        if (self->dragging) {
            self->dragging = false;
            self->viewHost->pointerCancel();
        }
    }

    static void onMotion(GtkEventControllerMotion*, double x, double y, Impl* self)
    {
        self->lastPointer = {x, y};
    }

    // A wheel turns in notches, which the views glide through; a touchpad's deltas are points the
    // content follows, and its fingers' speed when they leave lets the content coast on.
    static gboolean onScroll(GtkEventControllerScroll* controller, double dx, double dy, Impl* self)
    {
        if (gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_WHEEL) {
            return self->viewHost->wheel(self->lastPointer, dx, dy);
        }
        return self->viewHost->scroll(self->lastPointer, dx, dy);
    }

    static void onScrollDecelerate(GtkEventControllerScroll*, double vx, double vy, Impl* self)
    {
        self->viewHost->fling(self->lastPointer, vx, vy);
    }

    // Keys go to the views first (the focused field or slider, Tab, Escape for a presentation);
    // the window's handler hears only what they left. The release of a key the views took is
    // theirs too, so that the handler never sees half a keystroke.
    bool key(unsigned keyval, unsigned keycode, GdkModifierType state, bool pressed)
    {
        const char* symbol = gdk_keyval_name(keyval);
        std::string name = symbol ? symbol : "";
        bool shift = (state & GDK_SHIFT_MASK) != 0;
        bool control = (state & GDK_CONTROL_MASK) != 0;
        if (pressed) {
            auto alive = this->alive;
            bool used = viewHost->keyDown(ui::KeyStroke{name, shift, control});
            if (!*alive) {
                return true;
            }
            if (used) {
                noteUsedByViews(keycode);
                placeInputMethod();
                return true;
            }
        } else if (auto it = std::find(keysUsedByViews.begin(), keysUsedByViews.end(), keycode);
                   it != keysUsedByViews.end()) {
            keysUsedByViews.erase(it);
            return true;
        }
        if (keyHandler) {
            KeyEvent event;
            event.keyval = keyval;
            event.keycode = keycode;
            event.name = name;
            event.pressed = pressed;
            event.shift = shift;
            event.control = control;
            event.alt = (state & GDK_ALT_MASK) != 0;
            auto alive = this->alive;
            auto handler = keyHandler;
            if (handler(event) || !*alive) {
                return true;
            }
        }
        // A window with a close button closes on Escape and Ctrl+W by itself, as its close button
        // would: a kiosk display may have no window manager to ask.
        bool closeKey = name == "Escape" || (control && (keyval == GDK_KEY_w || keyval == GDK_KEY_W));
        if (pressed && closeKey && options.decorated && options.closable && window) {
            gtk_window_close(window);
            return true;
        }
        return false;
    }

    // A held key repeats its press but is released once.
    void noteUsedByViews(unsigned keycode)
    {
        if (std::find(keysUsedByViews.begin(), keysUsedByViews.end(), keycode) == keysUsedByViews.end()) {
            keysUsedByViews.push_back(keycode);
        }
    }

    // Tells the input method where the caret is, so that a candidate window opens beside it.
    void placeInputMethod()
    {
        if (auto frame = viewHost->focusedFrame()) {
            GdkRectangle area{static_cast<int>(frame->minX()), static_cast<int>(frame->minY()),
                static_cast<int>(std::ceil(frame->width())), static_cast<int>(std::ceil(frame->height()))};
            gtk_im_context_set_cursor_location(inputMethod.get(), &area);
        }
    }

    static gboolean onKeyPressed(GtkEventControllerKey*, guint keyval, guint keycode, GdkModifierType state, Impl* self)
    {
        return self->key(keyval, keycode, state, true);
    }

    static void onKeyReleased(GtkEventControllerKey*, guint keyval, guint keycode, GdkModifierType state, Impl* self)
    {
        self->key(keyval, keycode, state, false);
    }

    // Committed text (a typed character, a composed one, a word from an input method) goes to
    // the focused view first, like keys.
    static void onCommit(GtkIMContext*, const char* text, Impl* self)
    {
        if (!text || !*text) {
            return;
        }
        auto alive = self->alive;
        if (self->viewHost->insertText(text)) {
            // Text typed straight from a key: its release belongs to the views as well.
            if (!*alive) {
                return;
            }
            GdkEvent* event = gtk_event_controller_get_current_event(self->keyController);
            if (event && gdk_event_get_event_type(event) == GDK_KEY_PRESS) {
                self->noteUsedByViews(gdk_key_event_get_keycode(event));
            }
            self->placeInputMethod();
            return;
        }
        if (!*alive) {
            return;
        }
        if (self->textHandler) {
            auto handler = self->textHandler;
            handler(text);
        }
    }

    static void onFocusEnter(GtkEventControllerFocus*, Impl* self)
    {
        gtk_im_context_focus_in(self->inputMethod.get());
    }
    static void onFocusLeave(GtkEventControllerFocus*, Impl* self)
    {
        // Keys held now are released elsewhere.
        self->keysUsedByViews.clear();
        gtk_im_context_focus_out(self->inputMethod.get());
    }

    void addController(GtkEventController* controller)
    {
        gtk_widget_add_controller(canvas, controller);
    }

    void setUpInput()
    {
        GtkGesture* drag = gtk_gesture_drag_new();
        gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
        connect(drag, "drag-begin", G_CALLBACK(onDragBegin));
        connect(drag, "drag-update", G_CALLBACK(onDragUpdate));
        connect(drag, "drag-end", G_CALLBACK(onDragEnd));
        connect(drag, "cancel", G_CALLBACK(onGestureCancel));
        addController(GTK_EVENT_CONTROLLER(drag));

        GtkGesture* secondary = gtk_gesture_click_new();
        gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(secondary), GDK_BUTTON_SECONDARY);
        connect(secondary, "pressed", G_CALLBACK(onSecondaryPressed));
        addController(GTK_EVENT_CONTROLLER(secondary));

        gtk_widget_set_has_tooltip(canvas, TRUE);
        connect(canvas, "query-tooltip", G_CALLBACK(onQueryTooltip));

        GtkEventController* motion = gtk_event_controller_motion_new();
        connect(motion, "motion", G_CALLBACK(onMotion));
        connect(motion, "enter", G_CALLBACK(onMotion));
        addController(motion);

        GtkEventController* scroll = gtk_event_controller_scroll_new(static_cast<GtkEventControllerScrollFlags>(
            GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES | GTK_EVENT_CONTROLLER_SCROLL_KINETIC));
        connect(scroll, "scroll", G_CALLBACK(onScroll));
        connect(scroll, "decelerate", G_CALLBACK(onScrollDecelerate));
        addController(scroll);

        inputMethod = GObjectPtr<GtkIMContext>::adopt(gtk_im_multicontext_new());
        gtk_im_context_set_client_widget(inputMethod.get(), canvas);
        connect(inputMethod.get(), "commit", G_CALLBACK(onCommit));
        GtkEventController* keys = gtk_event_controller_key_new();
        keyController = keys;
        gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(keys), inputMethod.get());
        connect(keys, "key-pressed", G_CALLBACK(onKeyPressed));
        connect(keys, "key-released", G_CALLBACK(onKeyReleased));
        addController(keys);

        GtkEventController* focus = gtk_event_controller_focus_new();
        connect(focus, "enter", G_CALLBACK(onFocusEnter));
        connect(focus, "leave", G_CALLBACK(onFocusLeave));
        addController(focus);
    }

    // The window

    static gboolean onCloseRequest(GtkWindow*, Impl* self)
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

    static void onDestroy(GtkWidget*, Impl* self)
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

    static void onAfterPaint(GdkFrameClock* clock, Impl* self)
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

    static void onRealize(GtkWidget* widget, Impl* self)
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

#ifdef GDK_WINDOWING_X11
    static gboolean onXEvent(GdkX11Display*, gpointer event, Impl* self)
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
    static void onSurfaceLayout(GdkSurface*, int, int, Impl* self)
    {
#ifdef GDK_WINDOWING_X11
        if (self->window) {
            keepSizeLimitsOnX11(self->window, self->options);
        }
#else
        (void)self;
#endif
    }

    // The toplevel's state changed: a change of its minimised state is told.
    static void onSurfaceState(GdkSurface* surface, GParamSpec*, Impl* self)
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

    static void onUnrealize(GtkWidget* widget, Impl* self)
    {
        self->stopCountingFrames();
        if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget))) {
            g_signal_handlers_disconnect_by_func(surface, reinterpret_cast<gpointer>(onSurfaceLayout), self);
            g_signal_handlers_disconnect_by_func(surface, reinterpret_cast<gpointer>(onSurfaceState), self);
        }
#ifdef GDK_WINDOWING_X11
        g_signal_handlers_disconnect_by_func(
            gtk_widget_get_display(widget), reinterpret_cast<gpointer>(onXEvent), self);
#endif
    }

    // The window's focus is the application's activity: pages and the lifecycle hear of it.
    static void onActiveChanged(GtkWindow* window, GParamSpec*, Impl*)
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

    static std::optional<InputEventKind> kindOf(GdkEvent* event)
    {
        switch (gdk_event_get_event_type(event)) {
        case GDK_MOTION_NOTIFY:
            return InputEventKind::pointerMotion;
        case GDK_BUTTON_PRESS:
            return InputEventKind::buttonPress;
        case GDK_BUTTON_RELEASE:
            return InputEventKind::buttonRelease;
        case GDK_KEY_PRESS:
            return gdk_key_event_is_modifier(event) ? InputEventKind::modifierChange : InputEventKind::keyPress;
        case GDK_KEY_RELEASE:
            return gdk_key_event_is_modifier(event) ? InputEventKind::modifierChange : InputEventKind::keyRelease;
        case GDK_SCROLL:
            return InputEventKind::scroll;
        case GDK_TOUCHPAD_SWIPE:
        case GDK_TOUCHPAD_PINCH:
        case GDK_TOUCHPAD_HOLD:
            return InputEventKind::gesture;
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
            return InputEventKind::touch;
        case GDK_ENTER_NOTIFY:
            return InputEventKind::pointerEnter;
        case GDK_LEAVE_NOTIFY:
            return InputEventKind::pointerLeave;
        default:
            return std::nullopt;
        }
    }

    static gboolean onAnyEvent(GtkEventControllerLegacy*, GdkEvent* event, Impl* self)
    {
        auto observer = self->inputObserver ? self->inputObserver : applicationInputObserver();
        if (observer) {
            if (auto kind = kindOf(event)) {
                InputEvent input{*kind};
                double x = 0, y = 0;
                if (gdk_event_get_position(event, &x, &y)) {
                    input.position = ui::Point{x, y};
                }
                observer(input);
            }
        }
        return GDK_EVENT_PROPAGATE;
    }

    static void onMap(GtkWidget* widget, Impl* self)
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

    // The surface reports itself mapped just before the toolkit asks the windowing system to show
    // it, and the window draws its first frame on a later turn of the frame clock: what the
    // handler asks of the windowing system now is carried out before either.
    static void onSurfaceMapped(GdkSurface* surface, GParamSpec*, Impl* self)
    {
        if (!gdk_surface_get_mapped(surface)) {
            self->stopTicking();
        } else if (self->mappedHandler) {
            auto handler = self->mappedHandler;
            handler();
        }
    }
};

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
    impl->accessibility = std::make_unique<AccessibleLayer>(impl->canvas, *impl->viewHost);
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

double WindowHost::contentOpacity() const
{
    return impl_->canvas ? impl_->contentOpacity : 1;
}

void WindowHost::setContentOpacity(double opacity)
{
    if (!impl_->canvas) {
        return;
    }
    opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
    if (opacity == impl_->contentOpacity) {
        return;
    }
    impl_->contentOpacity = opacity;
    // Drawn, the content fades through opacity nodes of the canvas's own snapshot.
    gtk_widget_set_opacity(impl_->canvas, opacity > 0 ? 1 : 0);
    gtk_widget_queue_draw(impl_->canvas);
}

void WindowHost::raise()
{
    ui::requireMainThread("WindowHost");
    if (impl_->window) {
        gtk_window_present(impl_->window);
    }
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
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(
        xdisplay, gdk_x11_surface_get_xid(surface), gdk_x11_display_get_xrootwindow(display), 0, 0, &x, &y, &child);
    const double scale = gdk_surface_get_scale_factor(surface);
    return ui::Point{x / scale, y / scale};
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
    double x = 0, y = 0;
    if (!pointer) {
        return std::nullopt;
    }
    // Answers whether the pointer is over the window. X11 gives the place either way; Wayland
    // tells a window where the pointer is only while it is over the window (else a made-up place).
    const bool over = gdk_surface_get_device_position(surface, pointer, &x, &y, nullptr);
    if (!over && !onX11Display(gdk_surface_get_display(surface))) {
        return std::nullopt;
    }
    return ui::Point{x, y};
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

void WindowHost::setInputObserver(std::function<void(const InputEvent&)> observer)
{
    impl_->inputObserver = std::move(observer);
}

void WindowHost::setApplicationInputObserver(std::function<void(const InputEvent&)> observer)
{
    applicationInputObserver() = std::move(observer);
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

ui::Bitmap WindowHost::screenshot() const
{
    ui::requireMainThread("WindowHost");
    if (!impl_->window || !gtk_widget_get_mapped(GTK_WIDGET(impl_->window))) {
        return {};
    }
    // A window that shows its content at its place inside a full-screen surface is its content.
    GtkWidget* window = impl_->surfaceFrame ? impl_->canvas : GTK_WIDGET(impl_->window);
    int width = gtk_widget_get_width(window), height = gtk_widget_get_height(window);
    int scale = gtk_widget_get_scale_factor(window);
    if (width <= 0 || height <= 0) {
        return {};
    }
    GObjectPtr<GdkPaintable> paintable = GObjectPtr<GdkPaintable>::adopt(gtk_widget_paintable_new(window));
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gtk_snapshot_scale(snapshot, static_cast<float>(scale), static_cast<float>(scale));
    gdk_paintable_snapshot(paintable.get(), snapshot, width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (!node) {
        return {};
    }
    graphene_rect_t viewport
        = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width * scale), static_cast<float>(height * scale));
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(impl_->window));
    auto texture = GObjectPtr<GdkTexture>::adopt(gsk_renderer_render_texture(renderer, node, &viewport));
    gsk_render_node_unref(node);
    return bitmapFromTexture(texture.get());
}

void* WindowHost::nativeWindow() const
{
    return impl_->window;
}

} // namespace platform::gtk
