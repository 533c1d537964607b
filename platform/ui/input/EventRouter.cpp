// Presses, taps and drags: what the pointer presses, where it goes while pressed, and what runs
// when it lets go; a drag that moves a scroll view's content, pulling it past its edges.

#include "platform/ui/input/EventRouter.h"

#include <cmath>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/input/EventRouterImpl.h"
#include "platform/ui/input/HitTester.h"
#include "platform/ui/input/ScrollTargets.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

namespace {

// How far a pointer may travel before a press becomes a drag.
constexpr double dragSlop = 10;
// How far outside a pressed view the pointer may go before the view is no longer pressed.
constexpr double pressSlop = 20;
constexpr double multiTapInterval = 0.35;
constexpr double multiTapDistance = 20;

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// How stiffly the content resists a pull past its edges (0: not at all, 1: it barely moves).
constexpr double elasticity = 0.55;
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
bool isModal(const Element& presenter)
{
    return presenter.modifierAs<PresentationModifier>()->kind != PresentationKind::popover;
}

// The innermost exclusive gesture on the path wins: a tap for this count (a single-tap gesture
// answers any count), or the press still pressed; failing both, the press released away from
// where the tap lands.
Element* exclusiveWinner(const std::vector<Element*>& path, bool tap, int count, Element* pressElement)
{
    Element* winner = nullptr;
    for (int wanted : {count, 1}) {
        for (Element* element : path) {
            if (element == pressElement) {
                winner = element;
                break;
            }
            if (auto tapGesture = element->modifierAs<TapGestureModifier>(); tap && tapGesture
                && !tapGesture->simultaneous && !tapGesture->secondary && tapGesture->count == wanted) {
                winner = element;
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
    return winner;
}

// The descriptions of the enabled simultaneous tap gestures on the path for a tap of `count`.
void addSimultaneousTaps(
    const std::vector<Element*>& path, int count, std::vector<std::shared_ptr<const ViewNode>>& run)
{
    for (Element* element : path) {
        auto tapGesture = element->modifierAs<TapGestureModifier>();
        if (tapGesture && tapGesture->simultaneous && !tapGesture->secondary
            && (tapGesture->count == count || tapGesture->count == 1) && HitTester::isEnabled(path, element)) {
            run.push_back(element->node);
        }
    }
}

} // namespace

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
        // The presenter's description holds the handler: it stays alive while the handler runs,
        // even if running it replaces the description.
        auto runningDescription = (*it)->node;
        if (!onlyPopoverOutside && p->escape) {
            p->escape();
        } else if (p->dismiss) {
            p->dismiss();
        }
        return true;
    }
    return false;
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
        // Taken from the press, the description (which holds the handler) stays alive while the
        // handler runs.
        auto runningDescription = std::move(press_->longPressNode);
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
        return endDrag(point);
    }
    bool tap = !press_->dragging && !press_->longPressFired;
    bool pressed = press_->pressing;
    auto pressTarget = press_->pressTarget;
    auto focusCandidate = press_->focusCandidate;
    setPressing(false);
    cancelLongPress();
    press_.reset();

    int count = tap ? countTap(point) : 1;
    auto path = pathAt(point);
    Element* pressElement = pressed ? live(pressTarget) : nullptr;
    Element* winner = exclusiveWinner(path, tap, count, pressElement);
    std::vector<std::shared_ptr<const ViewNode>> run;
    if (winner && (winner == pressElement || HitTester::isEnabled(path, winner))) {
        run.push_back(winner->node);
    }
    if (tap) {
        addSimultaneousTaps(path, count, run);
    }
    bool focused = false;
    if (tap || pressed) {
        Element* focus = live(focusCandidate);
        focused = focus && std::find(path.begin(), path.end(), focus) != path.end();
        setFocus(focused ? focus : nullptr);
    }
    runGestureActions(run);
    return !run.empty() || focused;
}

bool EventRouter::endDrag(Point point)
{
    auto press = std::move(press_);
    Element* target = live(press->dragTarget);
    const auto* drag = gesture<DragGestureModifier>(target);
    if (!drag) {
        return false;
    }
    ++handlersRun_;
    // The handler may re-evaluate the view: its description, which holds the handler, stays
    // alive while it runs.
    auto runningDescription = target->node;
    if (auto onEnded = drag->onEnded) {
        onEnded(dragValue(*target, press->start, point));
    }
    return true;
}

int EventRouter::countTap(Point point)
{
    double now = seconds();
    if (lastTapPoint_ && now - lastTapTime_ <= multiTapInterval && distance(*lastTapPoint_, point) <= multiTapDistance) {
        ++tapCount_;
    } else {
        tapCount_ = 1;
    }
    lastTapPoint_ = point;
    lastTapTime_ = now;
    return tapCount_;
}

void EventRouter::runGestureActions(const std::vector<std::shared_ptr<const ViewNode>>& run)
{
    // Keep the actions alive even if running one replaces the descriptions.
    for (const auto& node : run) {
        const Modifier& modifier = node->as<ModifiedPayload>().modifier;
        ++handlersRun_;
        if (auto tapGesture = modifier.as<TapGestureModifier>(); tapGesture && tapGesture->action) {
            tapGesture->action();
        } else if (auto pressGesture = modifier.as<PressGestureModifier>(); pressGesture && pressGesture->action) {
            pressGesture->action();
        }
    }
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

} // namespace platform::ui
