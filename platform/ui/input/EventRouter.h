#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/runtime/Element.h"
#include "platform/ui/runtime/Motion.h"

namespace platform::ui {

class Reconciler;

// Turns pointer and key events into gestures: taps (with counts, exclusive and
// simultaneous), presses that buttons take, long presses, drags that a drag
// gesture takes or that scroll the innermost scroll view able to move that way
// (pulling it past its edges where it bounces, coasting on when flicked), wheel notches that glide
// the content, touchpad scrolling, and the keyboard focus with its keys and typed text. Main
// thread. Internal to platform/ui.
class EventRouter {
public:
    // `scrolled` is called after a content offset changed; `moving` when content starts to move by
    // itself (the host then draws frames and calls advance() on each).
    EventRouter(Reconciler& reconciler, std::function<void()> scrolled, std::function<void()> moving = {});
    ~EventRouter();

    void pointerDown(Point point);
    // `eventTime`: when the event happened (seconds, any origin), for the speed of a flick.
    void pointerMove(Point point, std::optional<double> eventTime = std::nullopt);
    // Returns whether a handler ran (a tap, a press, the end of a drag).
    bool pointerUp(Point point, std::optional<double> eventTime = std::nullopt);
    void pointerCancel();
    // A click of the secondary button: the innermost secondary tap gesture under the point runs
    // (none when it is disabled). Returns whether one ran or a popover closed.
    bool secondaryClick(Point point);
    // Touchpad scrolling by (dx, dy) points: the content follows at once.
    bool scrollWheel(Point point, double dx, double dy);
    // A mouse wheel turned by (dx, dy) notches (fractions from a fine wheel): the content glides
    // on over the next frames, each notch adding its distance to where the glide goes.
    bool wheelNotches(Point point, double dx, double dy);
    // Fingers left a touchpad while scrolling at (vx, vy) points a second: the content coasts on.
    bool fling(Point point, double vx, double vy);

    // Keys go to the view with the focus; Tab moves the focus on (Shift-Tab back), Escape
    // closes the latest presentation, else takes the focus away. Returns whether the key was
    // used. A press outside an open popover closes it and does nothing else.
    bool keyDown(const KeyStroke& key);
    // Typed text (after the input method) for the view with the focus.
    bool insertText(const std::string& text);
    // The view with the keyboard focus (its focusable modifier), if any.
    Element* focusedElement() const;
    // Gives the focus to a focusable view (null: to none), telling both views.
    void setFocus(Element* element);

    // Moves content that glides, coasts or springs back from past its edges to where it is at
    // `now`; returns whether some moved. The host calls it on every frame.
    bool advance(double now);
    // Whether something the router started still moves or fades by itself after `now`: a scroll
    // view gliding, coasting or springing back, indicators showing after a scroll.
    bool isAnimating(double now) const;

    // How many handlers ran in all.
    std::size_t handlersRun() const { return handlersRun_; }

    // Moves a scroll view's content by (dx, dy), stopping at its edges; returns whether it moved.
    static bool scrollBy(Element& scrollView, double dx, double dy);

private:
    struct Press;
    void cancelLongPress();
    void setPressing(bool pressing);
    // A scroll view that a drag moved settles where its target behaviour wants it.
    void settleScroll(const Press& press);
    // Steps of pointerUp: the end of a drag that took the pointer (returns whether its handler
    // ran), the count of a tap (taps in quick succession at one place count up), and the actions
    // of the gestures that won, in order.
    bool endDrag(Point point);
    int countTap(Point point);
    void runGestureActions(const std::vector<std::shared_ptr<const ViewNode>>& run);
    std::vector<Element*> pathAt(Point point) const;
    void moveFocus(bool forward);
    // Escape for the latest presentation (its own rule, else it closes), or only closes a popover
    // the point lies outside of, when asked; returns whether a presentation took it.
    bool dismissTopmost(bool onlyPopoverOutside, Point point);
    // A person moved this scroll view: its indicators show from now.
    void markScrolled(Element& scrollView);
    // A scroll view let go past its edges springs back.
    void springBack(Element& scrollView);
    void stopSpring(const Element& scrollView);
    // A paging or view-aligned scroll view that the wheel moved settles once the wheel is quiet.
    void settleAfterWheel();
    void settleLaterAfterWheel(Element& scrollView);
    // Content moving by itself: gliding to a target (a wheel notch), or coasting after a flick.
    struct Glide;
    Glide* glideOf(const Element& scrollView);
    void stopGlide(const Element& scrollView);
    // Stops a glide where the content shows; content past an edge springs back.
    void catchGlide(Element& scrollView);
    void glideTo(Element& scrollView, Point target);
    void coast(Element& scrollView, Point velocity);
    bool advanceGlides(double now);

    // A scroll view on its way back from past its edges.
    struct Rebound {
        std::weak_ptr<detail::ElementToken> scrollView;
        Track track;
    };

    Reconciler& reconciler_;
    std::function<void()> scrolled_;
    std::unique_ptr<Press> press_;
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
    std::size_t handlersRun_ = 0;
    std::weak_ptr<detail::ElementToken> focused_;
    std::vector<Rebound> rebounds_;
    std::vector<Glide> glides_;
    std::function<void()> moving_;
    // Scroll views whose indicators were shown by a scroll (they fade by themselves).
    std::vector<std::weak_ptr<detail::ElementToken>> indicating_;
    // The scroll view the wheel last moved, and the count of wheel events that a pending settle
    // compares with (a newer event postpones it).
    std::weak_ptr<detail::ElementToken> wheelScrollView_;
    std::shared_ptr<int> wheelGeneration_ = std::make_shared<int>(0);
    // Whether the wheel's last event was a notch (its settling glides too).
    bool wheelNotched_ = false;
    // For multi-tap gestures: where and when the last tap ended.
    std::optional<Point> lastTapPoint_;
    double lastTapTime_ = -1;
    int tapCount_ = 0;
};

} // namespace platform::ui
