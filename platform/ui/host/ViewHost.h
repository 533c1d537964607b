#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/host/AccessibilityTree.h"
#include "platform/ui/render/Bitmap.h"
#include "platform/ui/render/DisplayList.h"
#include "platform/ui/runtime/EnvironmentValues.h"

namespace platform::ui {

namespace detail {
struct ElementToken;
}

// Names one scroll view of a host for as long as that view lives (an empty handle names none).
class ScrollViewHandle {
public:
    ScrollViewHandle() = default;
    explicit ScrollViewHandle(std::weak_ptr<detail::ElementToken> token)
        : token_(std::move(token))
    {
    }
    const std::weak_ptr<detail::ElementToken>& token() const { return token_; }

private:
    std::weak_ptr<detail::ElementToken> token_;
};

// A scroll view as it stands: where it shows (window coordinates), how far its content is
// scrolled and how big the content is.
struct ScrollViewState {
    ScrollViewHandle handle;
    Rect frame;
    Point contentOffset;
    Size contentSize;
};

// Runs a view description in a window-sized space: evaluates it into the live
// tree, lays it out, draws it and routes pointer events to it. A change (state,
// a dependency) marks views dirty; the host brings itself up to date on the next
// main-queue turn, re-evaluating only those views. Main thread only.
class ViewHost {
public:
    explicit ViewHost(const View& root, Size size = {800, 600}, EnvironmentValues environment = {});
    ~ViewHost();
    ViewHost(const ViewHost&) = delete;
    ViewHost& operator=(const ViewHost&) = delete;

    void setRoot(const View& root);
    void setSize(Size size);
    Size size() const;
    // The environment at the root (colour scheme, size category, layout direction, ...).
    void setEnvironment(EnvironmentValues environment);

    // Evaluates dirty views, lays out, hands preferences up and runs appear and
    // disappear actions. Runs by itself after a change; call it to be current now.
    void update();
    bool needsUpdate() const;
    // Called after each update or scroll that changed what is drawn.
    void setDidUpdate(std::function<void()> didUpdate);
    // While something moves the host draws a frame at the display's rate: on a timer of its own,
    // or on the frames of a window that paints at that rate, which hands the host `request`. The
    // host calls it when it wants its next frame: true, the window calls advanceFrame() at its
    // next frame; false, the timer runs it. Under a clock stepped by hand the timer alone runs
    // them, on that clock. Setting it (again, or empty: the timer alone) gives a frame asked of
    // the window and not yet run to the timer.
    void setFrameRequest(std::function<bool()> request);
    // Runs the frame asked of the window by a request that returned true (nothing otherwise):
    // the motion brought to now, and the drawing handed up.
    void advanceFrame();

    // The evaluated tree: components expanded into their bodies, one line per
    // primitive, modifier or component, children indented.
    std::string description() const;

    // Frames in window coordinates of views with an explicit id (for-each items and id()).
    std::optional<Rect> frame(const ViewId& id) const;
    std::vector<std::pair<ViewId, Rect>> frames() const;
    // Where the view with this id shows now: its frame as drawn at this moment of its animations,
    // through the scale and rotation effects and transitions around it (the bounding box).
    std::optional<Rect> presentedFrame(const ViewId& id) const;
    // Whether an animation or a transition is running (the host then draws frames by itself).
    bool isAnimating() const;
    // Frame of the view carrying accessibilityIdentifier(identifier).
    std::optional<Rect> frameWithAccessibilityIdentifier(const std::string& identifier) const;

    DisplayList displayList() const;
    Bitmap render(double scale = 1, std::optional<Color> background = Color::white()) const;

    // Pointer input, in window points. tap() is a press and release at one point;
    // it returns whether a tap handler ran. `eventTime` (seconds, from any origin) is when the
    // windowing system stamped the event: content dragged and let go while the pointer still
    // moved coasts on at the speed those stamps give; without them it never coasts.
    bool tap(Point point);
    void pointerDown(Point point);
    void pointerMove(Point point, std::optional<double> eventTime = std::nullopt);
    bool pointerUp(Point point, std::optional<double> eventTime = std::nullopt);
    void pointerCancel();
    // A click of the secondary (right) button at `point`: runs the innermost secondary click
    // handler there (a context menu opens); a click outside an open popover closes it. Returns
    // whether something ran.
    bool secondaryClick(Point point);
    // Keys and typed text go to the view with the keyboard focus (a text field, a slider); Tab
    // moves the focus on, Escape closes the topmost presentation or takes the focus away.
    // Return whether the key or text was used.
    bool keyDown(const KeyStroke& key);
    bool insertText(const std::string& text);
    // Gives the focus to the first focusable view in the view with this id; false when none.
    bool focus(const ViewId& id);
    // The frame of the view with the focus.
    std::optional<Rect> focusedFrame() const;
    // Touchpad scrolling by (dx, dy) points, followed at once; returns whether something scrolled.
    bool scroll(Point point, double dx, double dy);
    // A mouse wheel turned by (dx, dy) notches: the content glides there over the next frames.
    // Returns whether something will move.
    bool wheel(Point point, double dx, double dy);
    // Fingers left a touchpad while scrolling at (vx, vy) points a second: the content coasts on,
    // slowing down. Returns whether something will move.
    bool fling(Point point, double vx, double vy);
    // A scroll view's content offset, found by the id of the scroll view.
    std::optional<Point> contentOffset(const ViewId& scrollViewId) const;
    bool setContentOffset(const ViewId& scrollViewId, Point offset);
    // Every scroll view in the tree, each before the ones inside it (pre-order, children in
    // order), with or without an id.
    std::vector<ScrollViewState> scrollViews() const;
    // One of them again; none once it has gone.
    std::optional<ScrollViewState> scrollView(const ScrollViewHandle& handle) const;
    // Scrolls it to `offset`, kept within its content's edges; whether it moved.
    bool setContentOffset(const ScrollViewHandle& handle, Point offset);

    // The accessibility elements of what is on show, in reading order (hidden views, views
    // hidden from accessibility and pages kept under a navigation stack's top left out); a
    // secure field's text never appears in it.
    AccessibilityNode accessibilityTree() const;

    // How often each body has run, summed over the tree (for tests and diagnostics).
    std::size_t evaluationCount() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace platform::ui
