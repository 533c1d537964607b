#pragma once

// What the parts of the event router share (presses and gestures, scrolling and the content
// moving by itself, the focus): the state of a press and of a glide, and the small measures of
// scroll views and elements they all read. Private to platform/ui/input.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/input/EventRouter.h"
#include "platform/ui/input/ScrollMotion.h"

namespace platform::ui {

// Points a second a flick must beat to coast, and the most it is taken for.
inline constexpr double flickSpeed = 50;
inline constexpr double flickSpeedLimit = 8000;

inline double seconds()
{
    return std::chrono::duration<double>(Clock::current().uptime()).count();
}

inline bool canScroll(const Element& e, double dx, double dy)
{
    const auto& s = e.node->as<ScrollViewPayload>();
    double maxX = std::max(0.0, e.scroll().contentSize.width - e.frame.width());
    double maxY = std::max(0.0, e.scroll().contentSize.height - e.frame.height());
    bool x = s.axes.horizontal && dx != 0
        && ((dx > 0 && e.scroll().contentOffset.x < maxX) || (dx < 0 && e.scroll().contentOffset.x > 0));
    bool y = s.axes.vertical && dy != 0
        && ((dy > 0 && e.scroll().contentOffset.y < maxY) || (dy < 0 && e.scroll().contentOffset.y > 0));
    return x || y;
}

// Whether a scroll view's content bounces along an axis: where it is longer than the view, or
// always when asked to.
inline bool bounces(const Element& e, bool horizontal)
{
    const auto& s = e.node->as<ScrollViewPayload>();
    if (!(horizontal ? s.axes.horizontal : s.axes.vertical)) {
        return false;
    }
    const auto behavior
        = horizontal ? e.environment.get<HorizontalScrollBounceKey>() : e.environment.get<VerticalScrollBounceKey>();
    if (behavior == ScrollBounceBehavior::always) {
        return true;
    }
    return horizontal ? e.scroll().contentSize.width > e.frame.width() + 0.5
                      : e.scroll().contentSize.height > e.frame.height() + 0.5;
}

inline Element* live(const std::weak_ptr<detail::ElementToken>& weak)
{
    auto token = weak.lock();
    return token ? token->element : nullptr;
}

inline Point scaled(Point p, double factor)
{
    return {p.x * factor, p.y * factor};
}

struct EventRouter::Press {
    Point start;
    Point last;
    bool dragging = false; // moved beyond the slop
    bool longPressFired = false;
    bool cancelled = false;
    // The scroll view being dragged, found again by its description after each layout.
    std::shared_ptr<const ViewNode> scrollNode;
    Point scrollStartOffset;
    // Where the pointer was lately while it scrolled, and when (the events' stamps): its speed
    // when it lets go.
    std::vector<std::pair<double, Point>> recent;
    std::optional<double> releasedAt;
    // The long-press gesture's description keeps its actions alive.
    std::shared_ptr<const ViewNode> longPressNode;
    // A press gesture (a button): found again by its element, which may re-evaluate meanwhile.
    std::weak_ptr<detail::ElementToken> pressTarget;
    std::shared_ptr<const ViewNode> pressNode; // its latest description, for when it goes away
    bool pressing = false;
    // A drag gesture: a candidate until the pointer moved far enough, then it takes the pointer.
    std::weak_ptr<detail::ElementToken> dragTarget;
    bool dragActive = false;
    // The focusable view under the press, which takes the focus on release.
    std::weak_ptr<detail::ElementToken> focusCandidate;
};

// A scroll view's content moving by itself. A glide eases from where it showed to its target over
// a notch's time; coasting runs each axis on from the speed of a flick. Either ends when something
// else (a drag, a scroll to a view, a new layout) puts the content elsewhere.
struct EventRouter::Glide {
    std::weak_ptr<detail::ElementToken> scrollView;
    double start = 0;
    bool coasting = false;
    Point from;
    Point to;
    Coast x;
    Coast y;
    // What it last showed.
    Point offset;
    Point overscroll;
};

} // namespace platform::ui
