#pragma once

// The state of a WindowHost, shared by the files that make it up (WindowHost.cpp and the
// WindowHost*.cpp beside it) and included by nothing else.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/AccessibleLayer.h"
#include "platform/gtk/CanvasWidget.h"
#include "platform/gtk/DisplayProvider.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/NativePlacement.h"
#include "platform/gtk/NativeWidget.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/controls/Help.h"
#include "platform/ui/render/DisplayList.h"
#include "platform/ui/render/RetainedCanvas.h"

namespace platform::gtk {

// Holds one reference to a render node.
struct RenderNodeUnref {
    void operator()(GskRenderNode* node) const { gsk_render_node_unref(node); }
};
using RenderNodePtr = std::unique_ptr<GskRenderNode, RenderNodeUnref>;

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

    // The window and its end (WindowHost.cpp).
    ~Impl();
    void forgetWindow();
    void connect(gpointer instance, const char* signal, GCallback callback);

    // The frame clock and ticking (WindowHostFrames.cpp).
    void stopCountingFrames();
    bool askFrame();
    static gboolean onTick(GtkWidget*, GdkFrameClock*, gpointer data);
    void releaseFrameMemory();
    void stopTicking();
    static void onCanvasUnmap(GtkWidget*, Impl* self);
    static void onAfterPaint(GdkFrameClock* clock, Impl* self);

    // The canvas and its tiles: CanvasDelegate (WindowHostCanvas.cpp).
    void viewsChanged();
    void canvasSnapshot(GtkSnapshot* snapshot, int width, int height) override;
    void canvasAllocate(int width, int height) override;

    // Native content in slots on the canvas (WindowHostSlots.cpp).
    void updatePlacements();
    void syncSlots();
    void hideCursorOf(GtkWidget* widget, Slot& slot);
    bool hidesCanvas(const Slot& slot, int width, int height) const;

    // Input: pointer, wheel and touchpad, keys, typed text, focus (WindowHostInput.cpp).
    bool pickedCanvas(double x, double y) const;
    static void onDragBegin(GtkGestureDrag* gesture, double x, double y, Impl* self);
    static void onSecondaryPressed(GtkGestureClick* gesture, int, double x, double y, Impl* self);
    static gboolean onQueryTooltip(GtkWidget*, int x, int y, gboolean keyboardMode, GtkTooltip* tooltip, Impl* self);
    static std::optional<double> eventSeconds(GtkGestureDrag* gesture);
    static void onDragUpdate(GtkGestureDrag* gesture, double dx, double dy, Impl* self);
    static void onDragEnd(GtkGestureDrag* gesture, double dx, double dy, Impl* self);
    static void onGestureCancel(GtkGesture*, GdkEventSequence*, Impl* self);
    static void onMotion(GtkEventControllerMotion*, double x, double y, Impl* self);
    static gboolean onScroll(GtkEventControllerScroll* controller, double dx, double dy, Impl* self);
    static void onScrollDecelerate(GtkEventControllerScroll*, double vx, double vy, Impl* self);
    bool key(unsigned keyval, unsigned keycode, GdkModifierType state, bool pressed);
    void noteUsedByViews(unsigned keycode);
    void placeInputMethod();
    static gboolean onKeyPressed(
        GtkEventControllerKey*, guint keyval, guint keycode, GdkModifierType state, Impl* self);
    static void onKeyReleased(GtkEventControllerKey*, guint keyval, guint keycode, GdkModifierType state, Impl* self);
    static void onCommit(GtkIMContext*, const char* text, Impl* self);
    static void onFocusEnter(GtkEventControllerFocus*, Impl* self);
    static void onFocusLeave(GtkEventControllerFocus*, Impl* self);
    void addController(GtkEventController* controller);
    void setUpInput();
    static std::optional<InputEventKind> kindOf(GdkEvent* event);
    static gboolean onAnyEvent(GtkEventControllerLegacy*, GdkEvent* event, Impl* self);

    // The window's life: closing, realizing, its surface's state, activity (WindowHostLife.cpp).
    static gboolean onCloseRequest(GtkWindow*, Impl* self);
    static void onDestroy(GtkWidget*, Impl* self);
    static void onRealize(GtkWidget* widget, Impl* self);
    static void onSurfaceState(GdkSurface* surface, GParamSpec*, Impl* self);
    static void onUnrealize(GtkWidget* widget, Impl* self);
    static void onActiveChanged(GtkWindow* window, GParamSpec*, Impl*);
    static void onSurfaceMapped(GdkSurface* surface, GParamSpec*, Impl* self);

    // Where the window goes: screens, X11 places and size limits (WindowHostPlacement.cpp).
    std::optional<Screen> screenOfPlace() const;
    void keepSizeBeyondScreen();
    void placeInsideSurface();
#ifdef GDK_WINDOWING_X11
    // From the X11 display (a GdkX11Display, named here as the GdkDisplay it is, without Xlib's macros).
    static gboolean onXEvent(GdkDisplay*, gpointer event, Impl* self);
#endif
    static void onSurfaceLayout(GdkSurface*, int, int, Impl* self);
    static void onMap(GtkWidget* widget, Impl* self);
};

// The window's own background: the colour where nothing of the window draws (the toolkit's theme
// would paint its grey there).
void setWindowBackground(GtkCssProvider* provider, ui::Color colour);

} // namespace platform::gtk
