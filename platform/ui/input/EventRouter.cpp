#include "platform/ui/input/EventRouter.h"

#include <cmath>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"
#include "platform/ui/input/HitTester.h"

namespace platform::ui {

namespace {

// How far a pointer may travel before a press becomes a drag.
constexpr double dragSlop = 10;
constexpr double multiTapInterval = 0.35;
constexpr double multiTapDistance = 20;

double seconds()
{
    return std::chrono::duration<double>(Clock::current().uptime()).count();
}

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool canScroll(const Element& e, double dx, double dy)
{
    const auto& s = e.node->as<ScrollViewPayload>();
    double maxX = std::max(0.0, e.contentSize.width - e.frame.width());
    double maxY = std::max(0.0, e.contentSize.height - e.frame.height());
    bool x
        = s.axes.horizontal && dx != 0 && ((dx > 0 && e.contentOffset.x < maxX) || (dx < 0 && e.contentOffset.x > 0));
    bool y = s.axes.vertical && dy != 0 && ((dy > 0 && e.contentOffset.y < maxY) || (dy < 0 && e.contentOffset.y > 0));
    return x || y;
}

std::vector<Element*> pathAt(Element* root, Point p)
{
    std::vector<Element*> path;
    if (root) {
        HitTester::hit(*root, p, &path);
    }
    return path;
}

} // namespace

struct EventRouter::Press {
    Point start;
    Point last;
    bool dragging = false;
    bool longPressFired = false;
    bool cancelled = false;
    // The scroll view being dragged, found again by its description after each layout.
    std::shared_ptr<const ViewNode> scrollNode;
    Point scrollStartOffset;
    // The long-press gesture's description keeps its actions alive.
    std::shared_ptr<const ViewNode> longPressNode;
};

EventRouter::EventRouter(std::function<Element*()> root, std::function<void()> scrolled)
    : root_(std::move(root))
    , scrolled_(std::move(scrolled))
{
}

EventRouter::~EventRouter()
{
    ++*generation_;
}

bool EventRouter::scrollBy(Element& e, double dx, double dy)
{
    const auto& s = e.node->as<ScrollViewPayload>();
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        return false;
    }
    Point before = e.contentOffset;
    double maxX = std::max(0.0, e.contentSize.width - e.frame.width());
    double maxY = std::max(0.0, e.contentSize.height - e.frame.height());
    if (s.axes.horizontal) {
        e.contentOffset.x = std::clamp(e.contentOffset.x + dx, 0.0, maxX);
    }
    if (s.axes.vertical) {
        e.contentOffset.y = std::clamp(e.contentOffset.y + dy, 0.0, maxY);
    }
    return e.contentOffset != before;
}

void EventRouter::pointerDown(Point point)
{
    cancelLongPress();
    press_ = std::make_unique<Press>();
    press_->start = press_->last = point;
    auto path = pathAt(root_(), point);
    for (Element* e : path) {
        auto lp = e->modifierAs<LongPressGestureModifier>();
        if (!lp) {
            continue;
        }
        if (!HitTester::isEnabled(path, e)) {
            break;
        }
        press_->longPressNode = e->node;
        if (lp->onPressingChanged) {
            lp->onPressingChanged(true);
        }
        std::weak_ptr<int> generation = generation_;
        int expected = *generation_;
        DispatchQueue::main().asyncAfter(lp->minimumDuration, [this, generation, expected] {
            auto g = generation.lock();
            if (!g || *g != expected || !press_ || !press_->longPressNode || press_->cancelled) {
                return;
            }
            press_->longPressFired = true;
            const auto& m = press_->longPressNode->as<ModifiedPayload>().modifier.as<LongPressGestureModifier>();
            ++handlersRun_;
            if (m->action) {
                m->action();
            }
        });
        break;
    }
}

void EventRouter::cancelLongPress()
{
    ++*generation_;
    if (press_ && press_->longPressNode) {
        const auto* m = press_->longPressNode->as<ModifiedPayload>().modifier.as<LongPressGestureModifier>();
        auto node = std::move(press_->longPressNode);
        if (m && m->onPressingChanged) {
            m->onPressingChanged(false);
        }
    }
}

void EventRouter::pointerMove(Point point)
{
    if (!press_ || press_->cancelled) {
        return;
    }
    press_->last = point;
    Point delta = point - press_->start;
    if (press_->longPressNode) {
        const auto* m = press_->longPressNode->as<ModifiedPayload>().modifier.as<LongPressGestureModifier>();
        if (distance(point, press_->start) > m->maximumDistance && !press_->longPressFired) {
            cancelLongPress();
        }
    }
    if (!press_->dragging) {
        if (distance(point, press_->start) <= dragSlop) {
            return;
        }
        press_->dragging = true;
        cancelLongPress();
        // The innermost scroll view under the press that can move the way the finger went.
        for (Element* e : pathAt(root_(), press_->start)) {
            if (e->kind() == ViewKind::scrollView && canScroll(*e, -delta.x, -delta.y)) {
                press_->scrollNode = e->node;
                press_->scrollStartOffset = e->contentOffset;
                break;
            }
        }
    }
    if (!press_->scrollNode) {
        return;
    }
    for (Element* e : pathAt(root_(), press_->start)) {
        if (e->node == press_->scrollNode) {
            Point target = press_->scrollStartOffset - delta;
            if (scrollBy(*e, target.x - e->contentOffset.x, target.y - e->contentOffset.y) && scrolled_) {
                scrolled_();
            }
            return;
        }
    }
}

bool EventRouter::pointerUp(Point point)
{
    if (!press_) {
        return false;
    }
    pointerMove(point);
    bool tap = !press_->dragging && !press_->longPressFired && !press_->cancelled;
    cancelLongPress();
    press_.reset();
    if (!tap) {
        return false;
    }
    double now = seconds();
    if (lastTapPoint_ && now - lastTapTime_ <= multiTapInterval
        && distance(*lastTapPoint_, point) <= multiTapDistance) {
        ++tapCount_;
    } else {
        tapCount_ = 1;
    }
    lastTapPoint_ = point;
    lastTapTime_ = now;

    auto path = pathAt(root_(), point);
    // The innermost tap gesture for this count wins; a single-tap gesture answers any count.
    Element* target = nullptr;
    for (Element* e : path) {
        if (auto t = e->modifierAs<TapGestureModifier>(); t && t->count == tapCount_) {
            target = e;
            break;
        }
    }
    if (!target) {
        for (Element* e : path) {
            if (auto t = e->modifierAs<TapGestureModifier>(); t && t->count == 1) {
                target = e;
                break;
            }
        }
    }
    if (!target || !HitTester::isEnabled(path, target)) {
        return false;
    }
    // Keep the action alive even if running it replaces the description.
    auto node = target->node;
    const auto* gesture = node->as<ModifiedPayload>().modifier.as<TapGestureModifier>();
    ++handlersRun_;
    if (gesture->action) {
        gesture->action();
    }
    return true;
}

void EventRouter::pointerCancel()
{
    if (press_) {
        press_->cancelled = true;
    }
    cancelLongPress();
    press_.reset();
}

bool EventRouter::scrollWheel(Point point, double dx, double dy)
{
    for (Element* e : pathAt(root_(), point)) {
        if (e->kind() == ViewKind::scrollView && canScroll(*e, dx, dy)) {
            bool moved = scrollBy(*e, dx, dy);
            if (moved && scrolled_) {
                scrolled_();
            }
            return moved;
        }
    }
    return false;
}

} // namespace platform::ui
