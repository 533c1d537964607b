#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/runtime/Element.h"

namespace platform::ui {

// Turns pointer events into gestures: taps (with counts), long presses, drags
// that scroll the innermost scroll view able to move that way, and wheel
// scrolling. Main thread. Internal to platform/ui.
class EventRouter {
public:
    // `root` gives the current tree; `scrolled` is called after a content offset changed.
    EventRouter(std::function<Element*()> root, std::function<void()> scrolled);
    ~EventRouter();

    void pointerDown(Point point);
    void pointerMove(Point point);
    // Returns whether a tap or long-press handler ran.
    bool pointerUp(Point point);
    void pointerCancel();
    bool scrollWheel(Point point, double dx, double dy);

    // Whether the last pointerUp ran a handler, and how many handlers ran in all.
    std::size_t handlersRun() const { return handlersRun_; }

    // Moves a scroll view's content by (dx, dy), stopping at its edges; returns whether it moved.
    static bool scrollBy(Element& scrollView, double dx, double dy);

private:
    struct Press;
    void cancelLongPress();

    std::function<Element*()> root_;
    std::function<void()> scrolled_;
    std::unique_ptr<Press> press_;
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
    std::size_t handlersRun_ = 0;
    // For multi-tap gestures: where and when the last tap ended.
    std::optional<Point> lastTapPoint_;
    double lastTapTime_ = -1;
    int tapCount_ = 0;
};

} // namespace platform::ui
