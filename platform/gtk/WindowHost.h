#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gtk/DisplayProvider.h"
#include "platform/gtk/WindowAlignment.h"
#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/render/Bitmap.h"

namespace platform::gtk {

class AssistiveTechnology;

struct WindowOptions {
    std::string title = "VitraneApp";
    // The size in points; absent: full screen.
    std::optional<ui::Size> size;
    // Kiosk behaviour: no pointer shown over the window (web pages included),
    // above other windows, deaf to the window manager's close button.
    bool hideCursor = false;
    bool keepAbove = false;
    bool refuseClose = false;
    // What shows where no view draws: the window's own background (clear: what lies behind it
    // shows), never the theme's.
    ui::Color background = ui::Color::white();

    // Windows of a size of their own (page and overlay windows).
    // The top-left corner on the screen in X11 coordinates; absent: where the window manager
    // puts it (centred on the main screen where no window manager runs, on X11).
    std::optional<ui::Point> position = std::nullopt;
    // The opacity of the whole window, 0 to 1.
    double alpha = 1;
    // A title bar and frame drawn by the window manager, a close button in it, and resizing by
    // the user.
    bool decorated = false;
    bool closable = true;
    bool resizable = true;
    // The limits of the user's resizing, in points.
    std::optional<ui::Size> minimumSize = std::nullopt;
    std::optional<ui::Size> maximumSize = std::nullopt;
    // Full screen on this display (a DisplayProvider identifier) when no size is given; absent,
    // or a display that is not connected: the toolkit's choice.
    std::optional<std::uint32_t> monitor = std::nullopt;
    // What tells whether an assistive technology is present, for whom the window makes its
    // accessible elements; none: the session's accessibility bus (AssistiveTechnology::ofSession).
    std::shared_ptr<AssistiveTechnology> assistiveTechnology = nullptr;
};

// What kind of input reached a window, as a whole-program observer sees it.
enum class InputEventKind {
    pointerMotion, // with or without a button held (a drag)
    buttonPress,
    buttonRelease,
    keyPress,
    keyRelease,
    modifierChange, // a modifier key (Shift, Control, ...) pressed or released alone
    scroll,
    gesture, // a touchpad pinch, swipe or hold, at its beginning, update or end
    touch,
    pointerEnter,
    pointerLeave,
};

struct InputEvent {
    InputEventKind kind = InputEventKind::pointerMotion;
    // Where the pointer was, in the window's coordinates, for the events that carry a place
    // (pointer and button events, scrolling, crossings); absent for the others.
    std::optional<ui::Point> position = std::nullopt;
};

// A key press or release as the toolkit reports it, after the input method.
struct KeyEvent {
    unsigned keyval = 0; // the key symbol (GDK_KEY_*)
    unsigned keycode = 0; // the hardware key
    std::string name; // the key symbol's name, e.g. "Escape", "a", "Return"
    bool pressed = true;
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// A GTK window that shows a ViewHost: it draws the host's display list with
// Cairo at the display's scale whenever the host changes (and only then),
// hands pointer, touch and wheel input to the host, keys and committed text
// (through an input method) to the host first and what it leaves to handlers, and puts the widgets of native
// content (web pages, videos) at their views' frames, clipped and on top of
// the drawn content. Main thread only; the window runs on the main queue's
// GLib context.
class WindowHost {
public:
    // Opens a window for `root`; null when no display can be opened.
    static std::unique_ptr<WindowHost> create(const ui::View& root, WindowOptions options = {});
    // The frame of the first monitor (the primary one on X11) in screen coordinates; none
    // without a display or a monitor.
    static std::optional<ui::Rect> firstMonitorFrame();
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    ui::ViewHost& viewHost();

    // Shows the window and gives it the keyboard focus.
    void present();
    // Shows the window without raising it over the program's other windows or giving it the
    // keyboard focus (the windowing system stacks it as it stacks any new window: on top, where no
    // window manager decides): for a window that opens beneath others, which their owner raises
    // again when told that this one is mapped (setMappedHandler).
    void showWithoutActivating();
    // Closes the window, whatever refuseClose says (that option only refuses
    // the window manager).
    void close();
    bool isOpen() const;
    // Runs the main loop until the window is closed.
    void runUntilClosed();

    // The window's content size in points and the display's pixels per point.
    ui::Size size() const;
    double scale() const;

    // Key presses and releases not taken by the input method, by a focused
    // web page or by the views (a focused field or slider, Tab, Escape closing
    // a presentation or ending the editing); return true when handled.
    void setKeyHandler(std::function<bool(const KeyEvent&)> handler);
    // Text the input method commits (a typed character, a composed one) that
    // no focused view took.
    void setTextHandler(std::function<void(const std::string&)> handler);
    // Told when the window manager asks to close a window that refuses it.
    void setCloseRequestHandler(std::function<void()> handler);
    // Told once when the window has closed, whoever closed it. The handler may destroy this
    // host.
    void setClosedHandler(std::function<void()> handler);
    // Told when the window is minimised (true) and when it is restored from that (false), as the
    // windowing system reports the window's state.
    void setMinimizedHandler(std::function<void(bool minimized)> handler);
    bool isMinimized() const;

    // The opacity of the whole window (0 to 1) as the toolkit holds it.
    double alpha() const;
    void setAlpha(double alpha);
    // The opacity of the drawn content (0 to 1), for fading it in over the window's background.
    double contentOpacity() const;
    void setContentOpacity(double opacity);
    // Brings the window in front of the program's other windows.
    void raise();
    // The window's top-left corner on the screen (X11 coordinates); absent when not shown.
    std::optional<ui::Point> positionOnScreen() const;
    // Where the pointer is now, in the window's coordinates (it may lie outside the window on
    // X11); absent when the window is not shown, there is no pointer, or the windowing system
    // does not tell (Wayland, while the pointer is not over the window).
    std::optional<ui::Point> pointerPosition() const;
    // Moves the window's top-left corner to `position` (X11 coordinates, points): at once when
    // the window is shown, else when it is shown. Where windows cannot be placed (Wayland), the
    // window is made full screen on the screen of that place, clear, with its content at the place
    // (cut at the screen's edges), so that the screen shows what X11 would.
    void setPositionOnScreen(ui::Point position);
    // Where the window was put (X11 top-left corner) by its options or a move; absent when its
    // place is left to the window manager.
    std::optional<ui::Point> placedPosition() const;
    // Puts the window, keeping its size, at the edge, corner or centre of the screen of `display`
    // that `alignment` names (see alignedOrigin), the screen looked up in `displays` (the
    // system's when not given). No screen with that identifier: the window is not touched. An
    // alignment that depends on the direction, with a direction other than the two known ones:
    // the window is put where it already is. Where windows cannot be placed, the content shows at
    // the place on that screen (setPositionOnScreen).
    void align(WindowAlignment alignment, ui::LayoutDirection direction, DisplayID display);
    void align(WindowAlignment alignment, ui::LayoutDirection direction, DisplayID display, DisplayProvider& displays);
    // Told of every input event the window receives, before anything in it handles the event
    // (which then goes on as usual). Empty: nothing is told.
    void setInputObserver(std::function<void(const InputEvent&)> observer);
    // Told of every input event of every window that has no input observer of its own, before
    // anything in the window handles it: the program's activity as a whole (the screensaver ends
    // on it). Empty: nothing is told. Main thread.
    static void setApplicationInputObserver(std::function<void(const InputEvent&)> observer);

    // Runs once, after the next frame the window paints that holds the drawn content (its first
    // such frame when set before it shows): frames while the content's opacity is 0 hold none of
    // it and do not count. A window of opacity 0 counts its next frame.
    void setFirstFrameHandler(std::function<void()> handler);
    // Told each time the window's content takes another size (the windowing system's choice:
    // a compositor may fill the screen with a window), first when it is laid out. The handler
    // must not destroy this host.
    void setResizedHandler(std::function<void(ui::Size)> handler);
    // Told each time the window is mapped (shown, or shown again after it was hidden): as the
    // toolkit marks it mapped, just before it asks the windowing system to show it, and before the
    // window draws anything. Windows that must stay in front of it are raised then, ahead of the
    // window's own requests, so that nothing of it ever shows over them. The handler must not
    // destroy this host.
    void setMappedHandler(std::function<void()> handler);
    // How many frames the window has drawn, and how many of them painted the
    // views again (the others only moved or refreshed native content).
    std::uint64_t framesDrawn() const;
    std::uint64_t contentPaints() const;
    // How many device pixels those paints painted in all: a paint draws only what changed.
    std::uint64_t pixelsPainted() const;

    // The help text (ui::help) of the topmost view at `point`, in the window's coordinates: the
    // tooltip the window shows while the pointer rests there; a right click there goes to the
    // views as ViewHost::secondaryClick (context menus).
    std::optional<std::string> tooltipAt(ui::Point point) const;

    // What the window shows now, native content included, at the display's
    // scale; empty when the window is not shown. A window that shows its content at its place
    // inside a full-screen surface (setPositionOnScreen) shows its content alone.
    ui::Bitmap screenshot() const;

    // The GtkWindow*, for code that needs the toolkit itself.
    void* nativeWindow() const;

    struct Impl;

private:
    explicit WindowHost(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::gtk
