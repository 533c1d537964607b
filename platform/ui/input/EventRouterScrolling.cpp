// Scrolling: the wheel and the touchpad move content, a notch glides it on, a flick coasts it,
// content let go past its edges springs back, and a paging or view-aligned scroll view settles
// once the wheel rests.

#include <cmath>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/input/EventRouter.h"
#include "platform/ui/input/EventRouterImpl.h"
#include "platform/ui/input/ScrollMotion.h"
#include "platform/ui/input/ScrollTargets.h"
#include "platform/ui/render/ScrollIndicators.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

namespace {

// How long the wheel must rest before a paging or view-aligned scroll view settles.
constexpr double wheelQuietInterval = 0.2;
// A pulled view springs back without overshooting the edge.
const Animation reboundAnimation = Animation::spring({0.4, 1, 0});

// The offset a scroll view has room for along each axis.
Point maximumOffset(const Element& e)
{
    return {std::max(0.0, e.scroll().contentSize.width - e.frame.width()),
        std::max(0.0, e.scroll().contentSize.height - e.frame.height())};
}

Point clampedOffset(const Element& e, Point offset)
{
    const auto& s = e.node->as<ScrollViewPayload>();
    const Point top = maximumOffset(e);
    const Point now = e.scroll().contentOffset;
    return {s.axes.horizontal ? std::clamp(offset.x, 0.0, top.x) : now.x,
        s.axes.vertical ? std::clamp(offset.y, 0.0, top.y) : now.y};
}

} // namespace

bool EventRouter::scrollBy(Element& e, double dx, double dy)
{
    const auto& s = e.node->as<ScrollViewPayload>();
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        return false;
    }
    Point before = e.scroll().contentOffset;
    double maxX = std::max(0.0, e.scroll().contentSize.width - e.frame.width());
    double maxY = std::max(0.0, e.scroll().contentSize.height - e.frame.height());
    if (s.axes.horizontal) {
        e.scroll().contentOffset.x = std::clamp(e.scroll().contentOffset.x + dx, 0.0, maxX);
    }
    if (s.axes.vertical) {
        e.scroll().contentOffset.y = std::clamp(e.scroll().contentOffset.y + dy, 0.0, maxY);
    }
    return e.scroll().contentOffset != before;
}

void EventRouter::markScrolled(Element& scrollView)
{
    scrollView.scroll().scrolledAt = seconds();
    for (const auto& weak : indicating_) {
        if (live(weak) == &scrollView) {
            return;
        }
    }
    indicating_.push_back(reconciler_.tokenFor(scrollView));
}

void EventRouter::stopSpring(const Element& scrollView)
{
    std::erase_if(rebounds_, [&](const Rebound& r) { return live(r.scrollView) == &scrollView; });
}

void EventRouter::springBack(Element& scrollView)
{
    stopSpring(scrollView);
    const Point from = scrollView.scroll().overscroll;
    if (from == Point{}) {
        return;
    }
    rebounds_.push_back({reconciler_.tokenFor(scrollView),
        Track::make({from.x, from.y, 0, 0}, {0, 0, 0, 0}, reboundAnimation, seconds(), nullptr)});
    if (scrolled_) {
        scrolled_(); // the host draws frames while it moves
    }
}

EventRouter::Glide* EventRouter::glideOf(const Element& scrollView)
{
    auto it = std::find_if(
        glides_.begin(), glides_.end(), [&](const Glide& g) { return live(g.scrollView) == &scrollView; });
    return it == glides_.end() ? nullptr : &*it;
}

void EventRouter::stopGlide(const Element& scrollView)
{
    std::erase_if(glides_, [&](const Glide& g) { return live(g.scrollView) == &scrollView; });
}

void EventRouter::catchGlide(Element& scrollView)
{
    if (!glideOf(scrollView)) {
        return;
    }
    stopGlide(scrollView);
    // Content caught past an edge goes back to it, unless a drag takes it from there.
    springBack(scrollView);
}

void EventRouter::glideTo(Element& scrollView, Point target)
{
    const double now = seconds();
    Glide* g = glideOf(scrollView);
    if (!g || g->coasting) {
        stopGlide(scrollView);
        glides_.push_back({reconciler_.tokenFor(scrollView), now, false, {}, {}, {}, {}, {}, {}});
        g = &glides_.back();
    }
    // From where it shows now: a glide on its way turns smoothly towards its new target.
    g->start = now;
    g->from = g->offset = scrollView.scroll().contentOffset;
    g->overscroll = scrollView.scroll().overscroll;
    g->to = clampedOffset(scrollView, target);
    if (moving_) {
        moving_();
    }
}

void EventRouter::coast(Element& scrollView, Point velocity)
{
    stopSpring(scrollView);
    stopGlide(scrollView);
    const auto& s = scrollView.node->as<ScrollViewPayload>();
    const Point from = scrollView.scroll().contentOffset;
    const Point top = maximumOffset(scrollView);
    Glide g{reconciler_.tokenFor(scrollView), seconds(), true, from, from, {}, {}, from, {}};
    g.x = {from.x, s.axes.horizontal ? velocity.x : 0, top.x, bounces(scrollView, true)};
    g.y = {from.y, s.axes.vertical ? velocity.y : 0, top.y, bounces(scrollView, false)};
    glides_.push_back(g);
    if (moving_) {
        moving_();
    }
}

bool EventRouter::advanceGlides(double now)
{
    bool moved = false;
    std::erase_if(glides_, [&](Glide& g) {
        Element* e = live(g.scrollView);
        // Something else moved it: that wins.
        if (!e || e->departed || std::abs(e->scroll().contentOffset.x - g.offset.x) > 0.01
            || std::abs(e->scroll().contentOffset.y - g.offset.y) > 0.01) {
            return true;
        }
        Point offset;
        Point overscroll;
        bool done = false;
        if (g.coasting) {
            const Coast::Position x = g.x.at(now - g.start);
            const Coast::Position y = g.y.at(now - g.start);
            offset = {x.offset, y.offset};
            overscroll = {x.overscroll, y.overscroll};
            done = x.resting && y.resting;
        } else {
            const double progress = wheelGlideProgress(now - g.start);
            offset = {wheelGlideOffset(g.from.x, g.to.x, progress), wheelGlideOffset(g.from.y, g.to.y, progress)};
            overscroll = e->scroll().overscroll;
            done = progress >= 1;
        }
        offset = clampedOffset(*e, offset);
        if (offset != e->scroll().contentOffset || overscroll != e->scroll().overscroll) {
            e->scroll().contentOffset = offset;
            e->scroll().overscroll = overscroll;
            e->scroll().scrolledAt = now;
            moved = true;
        }
        g.offset = offset;
        g.overscroll = overscroll;
        return done;
    });
    return moved;
}

bool EventRouter::advance(double now)
{
    bool moved = advanceGlides(now);
    std::erase_if(rebounds_, [&](const Rebound& r) {
        Element* e = live(r.scrollView);
        if (!e) {
            return true;
        }
        const bool done = r.track.finished(now);
        const MotionValue v = done ? r.track.to : r.track.value(now);
        const Point shown{v[0], v[1]};
        if (shown != e->scroll().overscroll) {
            e->scroll().overscroll = shown;
            e->scroll().scrolledAt = now;
            moved = true;
        }
        return done;
    });
    std::erase_if(indicating_, [&](const std::weak_ptr<detail::ElementToken>& weak) {
        Element* e = live(weak);
        return !e || !scrollIndicatorsFading(*e, now);
    });
    return moved;
}

bool EventRouter::isAnimating(double now) const
{
    if (!rebounds_.empty() || !glides_.empty()) {
        return true;
    }
    for (const auto& weak : indicating_) {
        if (Element* e = live(weak); e && scrollIndicatorsFading(*e, now)) {
            return true;
        }
    }
    return false;
}

bool EventRouter::scrollWheel(Point point, double dx, double dy)
{
    for (Element* e : pathAt(point)) {
        if (e->kind() == ViewKind::scrollView && canScroll(*e, dx, dy)) {
            // The fingers take over from content moving by itself.
            catchGlide(*e);
            bool moved = scrollBy(*e, dx, dy);
            if (!moved) {
                return false;
            }
            markScrolled(*e);
            wheelNotched_ = false;
            settleLaterAfterWheel(*e);
            if (scrolled_) {
                scrolled_();
            }
            return true;
        }
    }
    return false;
}

bool EventRouter::wheelNotches(Point point, double dx, double dy)
{
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        return false;
    }
    for (Element* e : pathAt(point)) {
        if (e->kind() != ViewKind::scrollView) {
            continue;
        }
        const Point step{dx * wheelNotchDistance(e->frame.width()), dy * wheelNotchDistance(e->frame.height())};
        if (!canScroll(*e, step.x, step.y)) {
            continue;
        }
        // A notch adds its distance to where a glide on its way goes.
        const Glide* g = glideOf(*e);
        const Point from = g && !g->coasting ? g->to : e->scroll().contentOffset;
        const Point target = clampedOffset(*e, from + step);
        if (target == from) {
            return false;
        }
        glideTo(*e, target);
        markScrolled(*e);
        wheelNotched_ = true;
        settleLaterAfterWheel(*e);
        return true;
    }
    return false;
}

bool EventRouter::fling(Point point, double vx, double vy)
{
    if (!std::isfinite(vx) || !std::isfinite(vy) || std::hypot(vx, vy) <= flickSpeed) {
        return false;
    }
    for (Element* e : pathAt(point)) {
        if (e->kind() == ViewKind::scrollView && canScroll(*e, vx, vy)) {
            if (e->environment.get<ScrollTargetBehaviorKey>().kind != ScrollTargetBehavior::Kind::none) {
                return false; // it settles on its target once the wheel rests
            }
            const double speed = std::hypot(vx, vy);
            coast(*e, scaled(Point{vx, vy}, std::min(speed, flickSpeedLimit) / speed));
            markScrolled(*e);
            return true;
        }
    }
    return false;
}

void EventRouter::settleLaterAfterWheel(Element& scrollView)
{
    if (scrollView.environment.get<ScrollTargetBehaviorKey>().kind == ScrollTargetBehavior::Kind::none) {
        return;
    }
    // Each wheel event postpones the settling; it comes once the wheel rests.
    wheelScrollView_ = reconciler_.tokenFor(scrollView);
    std::weak_ptr<int> generation = wheelGeneration_;
    const int expected = ++*wheelGeneration_;
    DispatchQueue::main().asyncAfter(wheelQuietInterval, [this, generation, expected] {
        auto g = generation.lock();
        if (g && *g == expected) {
            settleAfterWheel();
        }
    });
}

void EventRouter::settleAfterWheel()
{
    Element* e = live(wheelScrollView_);
    wheelScrollView_.reset();
    // A drag that took the view meanwhile settles it when it ends.
    if (!e || e->departed || (press_ && press_->scrollNode == e->node)) {
        return;
    }
    // Where it rests now, or where the notches send it, counts as where it started: the nearest
    // page or target. Content a notch moved glides there too.
    const Glide* g = glideOf(*e);
    if (wheelNotched_ && (!g || !g->coasting)) {
        const Point shown = e->scroll().contentOffset;
        const Point heading = g ? g->to : shown;
        e->scroll().contentOffset = heading;
        auto target = settledScrollOffset(*e, heading);
        e->scroll().contentOffset = shown;
        if (target && *target != shown) {
            glideTo(*e, *target);
        }
        return;
    }
    auto target = settledScrollOffset(*e, e->scroll().contentOffset);
    if (target && scrollBy(*e, target->x - e->scroll().contentOffset.x, target->y - e->scroll().contentOffset.y)) {
        markScrolled(*e);
        if (scrolled_) {
            scrolled_();
        }
    }
}

} // namespace platform::ui
