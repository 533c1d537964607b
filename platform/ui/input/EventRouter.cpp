#include "platform/ui/input/EventRouter.h"

#include <cmath>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"
#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/input/HitTester.h"
#include "platform/ui/input/ScrollMotion.h"
#include "platform/ui/input/ScrollTargets.h"
#include "platform/ui/render/ScrollIndicators.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

namespace {

// How far a pointer may travel before a press becomes a drag.
constexpr double dragSlop = 10;
// How far outside a pressed view the pointer may go before the view is no longer pressed.
constexpr double pressSlop = 20;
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
    double maxX = std::max(0.0, e.scroll().contentSize.width - e.frame.width());
    double maxY = std::max(0.0, e.scroll().contentSize.height - e.frame.height());
    bool x = s.axes.horizontal && dx != 0
        && ((dx > 0 && e.scroll().contentOffset.x < maxX) || (dx < 0 && e.scroll().contentOffset.x > 0));
    bool y = s.axes.vertical && dy != 0
        && ((dy > 0 && e.scroll().contentOffset.y < maxY) || (dy < 0 && e.scroll().contentOffset.y > 0));
    return x || y;
}

// How long the wheel must rest before a paging or view-aligned scroll view settles.
constexpr double wheelQuietInterval = 0.2;
// How stiffly the content resists a pull past its edges (0: not at all, 1: it barely moves).
constexpr double elasticity = 0.55;
// A pulled view springs back without overshooting the edge.
const Animation reboundAnimation = Animation::spring({0.4, 1, 0});

// Whether a scroll view's content bounces along an axis: where it is longer than the view, or
// always when asked to.
bool bounces(const Element& e, bool horizontal)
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

// How far the content follows a pull of `excess` past its edge in a view `length` long: less and
// less the further it goes, never a whole view.
double rubberBand(double excess, double length)
{
    if (length <= 0 || excess == 0) {
        return 0;
    }
    const double pulled = (1 - 1 / (std::abs(excess) * elasticity / length + 1)) * length;
    return std::copysign(pulled, excess);
}

// The pull that gives `shown` (the inverse of rubberBand).
double pullFor(double shown, double length)
{
    if (length <= 0 || shown == 0) {
        return 0;
    }
    const double fraction = std::min(std::abs(shown) / length, 0.99);
    return std::copysign(length / elasticity * (1 / (1 - fraction) - 1), shown);
}

// Whether a drag going by `delta` (content offset change) pulls a bouncing view along an axis
// it mainly goes along.
bool pullsAlong(const Element& e, Point delta)
{
    const bool mostlyHorizontal = std::abs(delta.x) >= std::abs(delta.y);
    return mostlyHorizontal ? delta.x != 0 && bounces(e, true) : delta.y != 0 && bounces(e, false);
}

Element* live(const std::weak_ptr<detail::ElementToken>& weak)
{
    auto token = weak.lock();
    return token ? token->element : nullptr;
}

template <typename M> const M* gesture(const Element* e)
{
    return e ? e->modifierAs<M>() : nullptr;
}

DragValue dragValue(const Element& e, Point start, Point now)
{
    Point origin = e.frame.origin;
    return {start - origin, now - origin, now - start, e.frame.size};
}

// A drag's speed at its release is how far the pointer went over this last span; a pointer that
// rested that long before it let go releases nothing.
constexpr double releaseSpan = 0.15;
// Points a second a flick must beat to coast, and the most it is taken for.
constexpr double flickSpeed = 50;
constexpr double flickSpeedLimit = 8000;

// The offset a scroll view has room for along each axis.
Point maximumOffset(const Element& e)
{
    return {std::max(0.0, e.scroll().contentSize.width - e.frame.width()),
        std::max(0.0, e.scroll().contentSize.height - e.frame.height())};
}

Point scaled(Point p, double factor)
{
    return {p.x * factor, p.y * factor};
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

EventRouter::EventRouter(Reconciler& reconciler, std::function<void()> scrolled, std::function<void()> moving)
    : reconciler_(reconciler)
    , scrolled_(std::move(scrolled))
    , moving_(std::move(moving))
{
}

EventRouter::~EventRouter()
{
    ++*generation_;
    ++*wheelGeneration_;
}

namespace {

bool isModal(const Element& presenter)
{
    return presenter.modifierAs<PresentationModifier>()->kind != PresentationKind::popover;
}

} // namespace

std::vector<Element*> EventRouter::pathAt(Point p) const
{
    std::vector<Element*> path;
    // The latest presentation first: a modal one keeps the pointer from what lies below.
    auto presenters = reconciler_.presentations();
    for (auto it = presenters.rbegin(); it != presenters.rend(); ++it) {
        Element* surface = Reconciler::presentedSurface(**it);
        if (!surface) {
            continue;
        }
        if (HitTester::hit(*surface, p, &path) || isModal(**it)) {
            return path;
        }
    }
    if (Element* root = reconciler_.root()) {
        HitTester::hit(*root, p, &path);
    }
    return path;
}

bool EventRouter::dismissTopmost(bool onlyPopoverOutside, Point point)
{
    auto presenters = reconciler_.presentations();
    for (auto it = presenters.rbegin(); it != presenters.rend(); ++it) {
        Element* surface = Reconciler::presentedSurface(**it);
        if (!surface) {
            continue;
        }
        const auto* p = (*it)->modifierAs<PresentationModifier>();
        if (onlyPopoverOutside) {
            std::vector<Element*> path;
            if (p->kind != PresentationKind::popover || HitTester::hit(*surface, point, &path)) {
                return false;
            }
        }
        auto node = (*it)->node;
        if (!onlyPopoverOutside && p->escape) {
            p->escape();
        } else if (p->dismiss) {
            p->dismiss();
        }
        return true;
    }
    return false;
}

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

void EventRouter::pointerDown(Point point)
{
    cancelLongPress();
    if (press_) {
        setPressing(false);
    }
    press_ = std::make_unique<Press>();
    press_->start = press_->last = point;
    // A press outside an open popover closes it and goes no further.
    if (dismissTopmost(true, point)) {
        press_->cancelled = true;
        return;
    }
    auto path = pathAt(point);
    // A press catches content gliding or coasting under it where it shows.
    for (Element* e : path) {
        if (e->kind() == ViewKind::scrollView) {
            catchGlide(*e);
        }
    }
    std::optional<std::size_t> pressAt, dragAt;
    for (std::size_t i = 0; i < path.size(); ++i) {
        Element* e = path[i];
        bool enabled = !e->modifier() || HitTester::isEnabled(path, e);
        if (!pressAt && gesture<PressGestureModifier>(e) && enabled) {
            pressAt = i;
        }
        if (!dragAt && gesture<DragGestureModifier>(e) && enabled) {
            dragAt = i;
        }
        if (live(press_->focusCandidate) == nullptr && gesture<FocusableModifier>(e) && enabled) {
            press_->focusCandidate = reconciler_.tokenFor(*e);
        }
    }
    if (dragAt) {
        Element& target = *path[*dragAt];
        press_->dragTarget = reconciler_.tokenFor(target);
        const auto* drag = gesture<DragGestureModifier>(&target);
        // A drag that starts at once and sits inside any press takes the pointer from the start.
        if (!(drag->minimumDistance > 0) && (!pressAt || *dragAt <= *pressAt)) {
            press_->dragActive = true;
            pressAt.reset();
            if (auto onChanged = drag->onChanged) {
                onChanged(dragValue(target, point, point));
            }
        }
    }
    if (pressAt) {
        press_->pressTarget = reconciler_.tokenFor(*path[*pressAt]);
        setPressing(true);
    }
    if (press_->dragActive) {
        return;
    }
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

void EventRouter::setPressing(bool pressing)
{
    if (!press_ || press_->pressing == pressing) {
        return;
    }
    Element* target = live(press_->pressTarget);
    if (gesture<PressGestureModifier>(target)) {
        press_->pressNode = target->node;
    } else if (pressing) {
        return;
    }
    if (!press_->pressNode) {
        return;
    }
    press_->pressing = pressing;
    // The handler may re-evaluate the view; the description stays alive while it runs.
    auto node = press_->pressNode;
    const auto* press = node->as<ModifiedPayload>().modifier.as<PressGestureModifier>();
    if (press->onPressingChanged) {
        press->onPressingChanged(pressing);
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

void EventRouter::pointerMove(Point point, std::optional<double> eventTime)
{
    if (!press_ || press_->cancelled) {
        return;
    }
    press_->last = point;
    Point delta = point - press_->start;
    if (Element* target = live(press_->dragTarget)) {
        const auto* drag = gesture<DragGestureModifier>(target);
        if (drag && !press_->dragActive && distance(point, press_->start) >= drag->minimumDistance) {
            press_->dragActive = true;
            press_->dragging = true;
            setPressing(false);
            press_->pressTarget.reset();
            cancelLongPress();
        }
        if (drag && press_->dragActive) {
            if (auto onChanged = drag->onChanged) {
                onChanged(dragValue(*target, press_->start, point));
            }
            return;
        }
    }
    if (press_->longPressNode) {
        const auto* m = press_->longPressNode->as<ModifiedPayload>().modifier.as<LongPressGestureModifier>();
        if (distance(point, press_->start) > m->maximumDistance && !press_->longPressFired) {
            cancelLongPress();
        }
    }
    if (Element* target = live(press_->pressTarget)) {
        setPressing(target->frame.insetBy(-pressSlop, -pressSlop).contains(point));
    }
    if (!press_->dragging) {
        if (distance(point, press_->start) <= dragSlop) {
            return;
        }
        press_->dragging = true;
        cancelLongPress();
        // The innermost scroll view under the press that can move the way the finger went.
        for (Element* e : pathAt(press_->start)) {
            if (e->kind() == ViewKind::scrollView
                && (canScroll(*e, -delta.x, -delta.y) || pullsAlong(*e, Point{-delta.x, -delta.y}))) {
                press_->scrollNode = e->node;
                // A view still springing back is caught where it shows.
                stopSpring(*e);
                press_->scrollStartOffset = e->scroll().contentOffset
                    + Point{pullFor(e->scroll().overscroll.x, e->frame.width()),
                        pullFor(e->scroll().overscroll.y, e->frame.height())};
                // Scrolling takes the pointer from a pressed button.
                setPressing(false);
                press_->pressTarget.reset();
                break;
            }
        }
    }
    if (!press_->scrollNode) {
        return;
    }
    for (Element* e : pathAt(press_->start)) {
        if (e->node == press_->scrollNode) {
            Point target = press_->scrollStartOffset - delta;
            bool moved = scrollBy(*e, target.x - e->scroll().contentOffset.x, target.y - e->scroll().contentOffset.y);
            // What the edges held back pulls the content on elastically where it bounces.
            const Point excess = target - e->scroll().contentOffset;
            const Point pull{bounces(*e, true) ? rubberBand(excess.x, e->frame.width()) : 0,
                bounces(*e, false) ? rubberBand(excess.y, e->frame.height()) : 0};
            if (pull != e->scroll().overscroll) {
                e->scroll().overscroll = pull;
                moved = true;
            }
            if (eventTime) {
                auto& recent = press_->recent;
                recent.emplace_back(*eventTime, point);
                std::erase_if(recent, [&](const auto& sample) { return sample.first < *eventTime - releaseSpan; });
            }
            if (moved) {
                markScrolled(*e);
                if (scrolled_) {
                    scrolled_();
                }
            }
            return;
        }
    }
}

void EventRouter::settleScroll(const Press& press)
{
    for (Element* e : pathAt(press.start)) {
        if (e->node == press.scrollNode) {
            auto target = settledScrollOffset(*e, press.scrollStartOffset);
            if (target && scrollBy(*e, target->x - e->scroll().contentOffset.x, target->y - e->scroll().contentOffset.y)
                && scrolled_) {
                scrolled_();
            }
            // Content let go inside its edges while the pointer still moved coasts on.
            const auto& recent = press.recent;
            Point velocity;
            if (press.releasedAt && recent.size() >= 2 && recent.back().first - recent.front().first >= 0.001
                && recent.back().first >= *press.releasedAt - releaseSpan) {
                const double span = recent.back().first - recent.front().first;
                velocity = scaled(recent.front().second - recent.back().second, 1 / span);
            }
            const double speed = std::hypot(velocity.x, velocity.y);
            if (!target && e->scroll().overscroll == Point{} && speed > flickSpeed) {
                coast(*e, scaled(velocity, std::min(speed, flickSpeedLimit) / speed));
                return;
            }
            springBack(*e);
            return;
        }
    }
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

bool EventRouter::pointerUp(Point point, std::optional<double> eventTime)
{
    if (!press_) {
        return false;
    }
    pointerMove(point, eventTime);
    press_->releasedAt = eventTime;
    if (press_->cancelled) {
        press_.reset();
        return false;
    }
    if (press_->scrollNode) {
        settleScroll(*press_);
    }
    if (press_->dragActive) {
        auto press = std::move(press_);
        Element* target = live(press->dragTarget);
        const auto* drag = gesture<DragGestureModifier>(target);
        if (!drag) {
            return false;
        }
        ++handlersRun_;
        auto node = target->node;
        if (auto onEnded = drag->onEnded) {
            onEnded(dragValue(*target, press->start, point));
        }
        return true;
    }
    bool tap = !press_->dragging && !press_->longPressFired;
    bool pressed = press_->pressing;
    auto pressTarget = press_->pressTarget;
    auto focusCandidate = press_->focusCandidate;
    setPressing(false);
    cancelLongPress();
    press_.reset();

    int count = 1;
    if (tap) {
        double now = seconds();
        if (lastTapPoint_ && now - lastTapTime_ <= multiTapInterval
            && distance(*lastTapPoint_, point) <= multiTapDistance) {
            ++tapCount_;
        } else {
            tapCount_ = 1;
        }
        lastTapPoint_ = point;
        lastTapTime_ = now;
        count = tapCount_;
    }

    auto path = pathAt(point);
    // The innermost exclusive gesture wins: a tap for this count (a single-tap gesture answers
    // any count), or the press still pressed.
    Element* pressElement = pressed ? live(pressTarget) : nullptr;
    Element* winner = nullptr;
    for (int wanted : {count, 1}) {
        for (Element* e : path) {
            if (e == pressElement) {
                winner = e;
                break;
            }
            if (auto t = e->modifierAs<TapGestureModifier>();
                tap && t && !t->simultaneous && !t->secondary && t->count == wanted) {
                winner = e;
                break;
            }
        }
        if (winner || wanted == 1) {
            break;
        }
    }
    if (pressElement && !winner) {
        winner = pressElement; // released over it, away from where the tap lands
    }
    std::vector<std::shared_ptr<const ViewNode>> run;
    if (winner && (winner == pressElement || HitTester::isEnabled(path, winner))) {
        run.push_back(winner->node);
    }
    if (tap) {
        for (Element* e : path) {
            auto t = e->modifierAs<TapGestureModifier>();
            if (t && t->simultaneous && !t->secondary && (t->count == count || t->count == 1)
                && HitTester::isEnabled(path, e)) {
                run.push_back(e->node);
            }
        }
    }
    bool focused = false;
    if (tap || pressed) {
        Element* focus = live(focusCandidate);
        focused = focus && std::find(path.begin(), path.end(), focus) != path.end();
        setFocus(focused ? focus : nullptr);
    }
    // Keep the actions alive even if running one replaces the descriptions.
    for (const auto& node : run) {
        const Modifier& m = node->as<ModifiedPayload>().modifier;
        ++handlersRun_;
        if (auto t = m.as<TapGestureModifier>(); t && t->action) {
            t->action();
        } else if (auto p = m.as<PressGestureModifier>(); p && p->action) {
            p->action();
        }
    }
    return !run.empty() || focused;
}

bool EventRouter::secondaryClick(Point point)
{
    // Like a press, a click outside an open popover only closes it.
    if (dismissTopmost(true, point)) {
        return true;
    }
    auto path = pathAt(point);
    for (Element* e : path) {
        auto t = e->modifierAs<TapGestureModifier>();
        if (!t || !t->secondary) {
            continue;
        }
        if (!HitTester::isEnabled(path, e) || !t->action) {
            return false;
        }
        // Keep the action alive even if running it replaces the descriptions.
        auto node = e->node;
        ++handlersRun_;
        node->as<ModifiedPayload>().modifier.as<TapGestureModifier>()->action();
        return true;
    }
    return false;
}

void EventRouter::pointerCancel()
{
    if (press_) {
        setPressing(false);
        press_->cancelled = true;
        if (press_->scrollNode) {
            for (Element* e : pathAt(press_->start)) {
                if (e->node == press_->scrollNode) {
                    springBack(*e);
                    break;
                }
            }
        }
    }
    cancelLongPress();
    press_.reset();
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

Element* EventRouter::focusedElement() const
{
    Element* e = live(focused_);
    return e && e->modifierAs<FocusableModifier>() && !e->departed ? e : nullptr;
}

void EventRouter::setFocus(Element* element)
{
    Element* old = focusedElement();
    if (old == element) {
        return;
    }
    focused_ = element ? reconciler_.tokenFor(*element) : std::weak_ptr<detail::ElementToken>();
    if (old) {
        auto node = old->node;
        if (auto f = old->modifierAs<FocusableModifier>(); f && f->onFocusChange) {
            f->onFocusChange(false);
        }
    }
    if (Element* now = focusedElement()) {
        auto node = now->node;
        if (auto f = now->modifierAs<FocusableModifier>(); f && f->onFocusChange) {
            f->onFocusChange(true);
        }
    }
}

namespace {

// The focusable views that can take the focus, in tree order.
void collectFocusable(Element& e, std::vector<Element*>& out)
{
    if (!e.shown || e.modifierAs<HiddenModifier>()) {
        return;
    }
    if (e.modifierAs<FocusableModifier>() && !e.environment.get<DisabledKey>()) {
        out.push_back(&e);
    }
    for (auto& child : e.children) {
        if (child) {
            collectFocusable(*child, out);
        }
    }
}

} // namespace

void EventRouter::moveFocus(bool forward)
{
    std::vector<Element*> all;
    if (Element* root = reconciler_.root()) {
        collectFocusable(*root, all);
    }
    if (all.empty()) {
        return;
    }
    auto at = std::find(all.begin(), all.end(), focusedElement());
    std::size_t index;
    if (at == all.end()) {
        index = forward ? 0 : all.size() - 1;
    } else {
        auto i = static_cast<std::size_t>(at - all.begin());
        index = forward ? (i + 1) % all.size() : (i + all.size() - 1) % all.size();
    }
    setFocus(all[index]);
}

bool EventRouter::keyDown(const KeyStroke& key)
{
    if (Element* e = focusedElement()) {
        auto node = e->node;
        if (auto f = e->modifierAs<FocusableModifier>(); f && f->onKey && f->onKey(key)) {
            return true;
        }
    }
    if (key.key == "Tab" || key.key == "ISO_Left_Tab") {
        moveFocus(!key.shift && key.key == "Tab");
        return true;
    }
    if (key.key == "Escape") {
        if (dismissTopmost(false, {})) {
            return true;
        }
        if (focusedElement()) {
            setFocus(nullptr);
            return true;
        }
    }
    return false;
}

bool EventRouter::insertText(const std::string& text)
{
    Element* e = focusedElement();
    auto f = e ? e->modifierAs<FocusableModifier>() : nullptr;
    if (!f || !f->onText) {
        return false;
    }
    auto node = e->node;
    f->onText(text);
    return true;
}

} // namespace platform::ui
