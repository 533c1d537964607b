#include "platform/ui/host/ViewHost.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Describe.h"
#include "platform/ui/host/AccessibilityExport.h"
#include "platform/ui/input/EventRouter.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/render/DisplayListBuilder.h"
#include "platform/ui/render/Painter.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/MainThread.h"
#include "platform/ui/runtime/Reconciler.h"
#include "platform/ui/runtime/Transaction.h"

namespace platform::ui {

struct ViewHost::Impl : std::enable_shared_from_this<ViewHost::Impl> {
    View root;
    Size size;
    EnvironmentValues environment;
    std::unique_ptr<Reconciler> reconciler;
    std::unique_ptr<LayoutEngine> layout;
    std::unique_ptr<EventRouter> events;
    std::function<void()> didUpdate;
    bool scheduled = false;
    bool rootChanged = true;
    bool layoutNeeded = true;
    bool updating = false;
    bool frameScheduled = false;
    // Whoever draws the frames asks for them here (see setFrameRequest); the frame scheduled is
    // theirs to run while `frameByWindow`.
    std::function<bool()> frameRequest;
    bool frameByWindow = false;
    // When the last frame was due: frames keep their cadence however long each took.
    double frameDue = 0;
    std::optional<ColorScheme> preferredScheme;

    // While something moves, the host draws a frame at the display's rate (on the current
    // clock, so a manual clock in tests steps it exactly).
    static constexpr double frameInterval = 1.0 / 60;

    void requestUpdate()
    {
        if (scheduled) {
            return;
        }
        scheduled = true;
        std::weak_ptr<Impl> weak = weak_from_this();
        DispatchQueue::main().async([weak] {
            if (auto self = weak.lock()) {
                self->scheduled = false;
                self->update();
            }
        });
    }

    void update()
    {
        if (updating) {
            return;
        }
        updating = true;
        double now = animationTime();
        reconciler->settleMotion(now);
        reconciler->beginPass(now);
        bool changed = false;
        if (rootChanged) {
            rootChanged = false;
            reconciler->setRoot(root, rootEnvironment());
            changed = true;
        }
        changed = reconciler->evaluateDirty() || changed;
        // Pictures that arrived since the last pass.
        changed = reconciler->takeLayoutRequest() || changed;
        changed = reconciler->advanceScrolling(now) || changed;
        bool scrolls = reconciler->hasScrollRequests();
        if (changed || layoutNeeded || scrolls) {
            relayout(true);
            if (scrolls) {
                performScrolls();
            }
            reducePreferences();
        }
        reconciler->endPass();
        updating = false;
        reconciler->runLifecycleEvents();
        if ((changed || layoutNeeded) && didUpdate) {
            didUpdate();
        }
        layoutNeeded = false;
        scheduleFrame();
    }

    // Lays out again; frames that moved animate when `animated` (a change), or move their
    // running animations along (a scroll).
    void relayout(bool animated)
    {
        Element* r = reconciler->root();
        if (!r) {
            return;
        }
        using Recording = LayoutEngine::MoveRecording;
        layout->setMoveRecording(!reconciler->wantsFrameMotion() ? Recording::none
                : animated                                       ? Recording::all
                                                                 : Recording::moving);
        layout->layout(*r, size);
        layout->placePresentations(reconciler->presentations());
        auto matched = reconciler->matchedElements();
        if (!matched.empty()) {
            layout->applyMatchedGeometry(matched);
        }
        reconciler->animateFrames(layout->takeMoved(), animated);
        reconciler->animateMatchedGeometry();
    }

    // Whether something still moves or fades by itself: animations, transitions, scrolling.
    bool isMoving() const { return reconciler->isMoving() || events->isAnimating(animationTime()); }

    void scheduleFrame()
    {
        if (frameScheduled || !isMoving()) {
            return;
        }
        frameScheduled = true;
        // The window's frames come in the display's time. A clock stepped by hand (tests) stands
        // still between its steps, where each of those frames would draw the same picture again,
        // and never the views at rest: the frames run on that clock's own timers instead.
        if (frameRequest && !Clock::current().isManual() && frameRequest()) {
            frameByWindow = true;
            return;
        }
        const double now = animationTime();
        // A frame that ran late is followed at once; after a pause the frames start afresh.
        frameDue = frameDue + frameInterval > now - frameInterval ? frameDue + frameInterval : now + frameInterval;
        std::weak_ptr<Impl> weak = weak_from_this();
        DispatchQueue::main().asyncAfter(std::max(0.0, frameDue - now), [weak] {
            if (auto self = weak.lock()) {
                self->frameScheduled = false;
                self->frame();
            }
        });
    }

    void frame()
    {
        if (updating) {
            return;
        }
        double now = animationTime();
        const bool sprung = events->advance(now);
        if (reconciler->advanceScrolling(now) || sprung) {
            relayout(false);
            reducePreferences();
        }
        reconciler->settleMotion(now);
        reconciler->runLifecycleEvents();
        if (didUpdate) {
            didUpdate();
        }
        scheduleFrame();
    }

    void reducePreferences()
    {
        Element* r = reconciler->root();
        if (!r) {
            return;
        }
        if (r->subtreeHasReaders) {
            visitReaders(*r);
        }
        // A view asking the window for a colour scheme changes the root's environment.
        auto ops = PreferenceOps::of<PreferredColorSchemeKey>();
        std::optional<ColorScheme> asked;
        if (hasPreference(*r, ops)) {
            ErasedValue value = preferenceValue(*r, ops);
            if (auto v = value.get<std::optional<ColorScheme>>()) {
                asked = *v;
            }
        }
        if (asked != preferredScheme) {
            preferredScheme = asked;
            rootChanged = true;
            requestUpdate();
        }
    }

    EnvironmentValues rootEnvironment() const
    {
        return preferredScheme ? environment.with<ColorSchemeKey>(*preferredScheme) : environment;
    }

    static Element* innerScrollView(Element& e)
    {
        Element* inner = &e;
        while (inner && inner->kind() != ViewKind::scrollView && !inner->children.empty()
            && (inner->kind() == ViewKind::modified || inner->kind() == ViewKind::component
                || inner->kind() == ViewKind::anyView)) {
            inner = inner->children[0].get();
        }
        return inner && inner->kind() == ViewKind::scrollView ? inner : nullptr;
    }

    void visitReaders(Element& e)
    {
        if (auto reader = e.modifierAs<ScrollOffsetChangeModifier>()) {
            if (Element* scroll = innerScrollView(e)) {
                ErasedValue offset = ErasedValue::make<Point>(scroll->scroll().contentOffset);
                auto& last = e.ensureHooks().lastPreference;
                if (!last || !(*last == offset)) {
                    last = std::make_unique<ErasedValue>(offset);
                    if (auto action = reader->action) {
                        action(scroll->scroll().contentOffset);
                    }
                }
            }
        }
        if (auto reader = e.modifierAs<OnPreferenceChangeModifier>(); reader && !e.children.empty()) {
            ErasedValue value = preferenceValue(*e.children[0], reader->ops);
            auto& last = e.ensureHooks().lastPreference;
            if (!last || !(*last == value)) {
                last = std::make_unique<ErasedValue>(value);
                if (reader->action) {
                    auto action = reader->action;
                    action(value);
                }
            }
        }
        for (auto& child : e.children) {
            if (child && child->subtreeHasReaders) {
                visitReaders(*child);
            }
        }
    }

    // A view's value for a key: its own preference when it sets one, otherwise its children's values combined in order.
    ErasedValue preferenceValue(Element& e, const PreferenceOps& ops)
    {
        if (e.preferences) {
            for (const auto& [key, cached] : e.preferences->cache) {
                if (key == ops.key.id) {
                    return cached;
                }
            }
        }
        ErasedValue value = combinedPreference(e, ops);
        e.preferenceCache().emplace_back(ops.key.id, value);
        return value;
    }

    // The value of a view with the preference writers and receivers around it (kept by its
    // element, outermost first in its chain): each writer of the key replaces what its content
    // hands up, or combines with it; any other wrapper hands up its content's value combined into
    // the default, as a view of its own would.
    ErasedValue combinedPreference(Element& e, const PreferenceOps& ops)
    {
        const ViewNode* chain = e.attached();
        if (!chain) {
            return ownPreference(e, ops);
        }
        std::vector<const Modifier*> layers;
        forEachAttachment(chain, [&](const Modifier& modifier) { layers.push_back(&modifier); });
        // Writers that replace hide everything inside them.
        std::size_t start = layers.size();
        for (std::size_t i = 0; i < layers.size(); ++i) {
            if (auto p = layers[i]->as<PreferenceModifier>(); p && p->ops.key == ops.key && !p->combined) {
                start = i;
                break;
            }
        }
        ErasedValue value;
        bool holds = false;
        if (start == layers.size()) {
            value = ownPreference(e, ops);
            holds = heldInside(e, ops);
        }
        for (std::size_t i = std::min(start + 1, layers.size()); i-- > 0;) {
            const auto* p = layers[i]->as<PreferenceModifier>();
            if (p && p->ops.key == ops.key) {
                ErasedValue own = p->anchored ? p->anchored(e.frame) : p->value;
                value = p->combined && holds ? ops.reduce(own, value) : own;
                holds = true;
            } else {
                value = holds ? ops.reduce(ops.defaultValue(), value) : ops.defaultValue();
            }
        }
        return value;
    }

    // Whether the view itself (without what its element keeps around it) writes the key.
    static bool heldInside(Element& e, const PreferenceOps& ops)
    {
        if (auto p = e.modifierAs<PreferenceModifier>(); p && p->ops.key == ops.key) {
            return true;
        }
        return std::any_of(e.children.begin(), e.children.end(),
            [&](const auto& child) { return child && hasPreference(*child, ops); });
    }

    ErasedValue ownPreference(Element& e, const PreferenceOps& ops)
    {
        ErasedValue value = ops.defaultValue();
        if (auto p = e.modifierAs<PreferenceModifier>(); p && p->ops.key == ops.key) {
            ErasedValue own = p->anchored ? p->anchored(e.frame) : p->value;
            if (!p->combined) {
                return own;
            }
            value = own;
        }
        for (auto& child : e.children) {
            if (!child || child->presentedSurface) {
                continue; // what is presented hands nothing up to its presenter
            }
            if (e.kind() == ViewKind::viewThatFits && child.get() != selected(e)) {
                continue;
            }
            if (!hasPreference(*child, ops)) {
                continue;
            }
            value = ops.reduce(value, preferenceValue(*child, ops));
        }
        return value;
    }

    static Element* selected(Element& e)
    {
        return e.selection() >= 0 && static_cast<std::size_t>(e.selection()) < e.children.size()
            ? e.children[static_cast<std::size_t>(e.selection())].get()
            : nullptr;
    }

    static bool hasPreference(Element& e, const PreferenceOps& ops) { return e.holdsPreference(ops.key); }

    // Where a view by id is for a scroll-view proxy: the nearest scroll view around it and its
    // frame, or, for an entry of a lazy container not built, where layout estimates it.
    struct ScrollTarget {
        Element* scrollView = nullptr;
        Rect frame;
        bool exact = false;
    };

    static Element* scrollViewAround(Element* e)
    {
        for (Element* a = e ? e->parent : nullptr; a; a = a->parent) {
            if (a->kind() == ViewKind::scrollView) {
                return a;
            }
        }
        return nullptr;
    }

    std::optional<ScrollTarget> locate(Element& reader, const ViewId& id);

    // The content offset that puts `target` where the anchor asks (or just in view).
    static Point offsetShowing(const Element& scroll, const Rect& target, std::optional<UnitPoint> anchor)
    {
        const auto& axes = scroll.node->as<ScrollViewPayload>().axes;
        const Rect& visible = scroll.frame;
        Point o = scroll.scroll().contentOffset;
        auto axis = [&](bool enabled, double targetStart, double targetLength, double visibleStart,
                        double visibleLength, double current, double contentLength, std::optional<double> unit) {
            if (!enabled) {
                return current;
            }
            double start = targetStart - visibleStart + current;
            double wanted = current;
            if (unit) {
                wanted = start + *unit * targetLength - *unit * visibleLength;
            } else if (start < current) {
                wanted = start;
            } else if (start + targetLength > current + visibleLength) {
                wanted = start + targetLength - visibleLength;
            }
            return std::clamp(wanted, 0.0, std::max(0.0, contentLength - visibleLength));
        };
        return {axis(axes.horizontal, target.minX(), target.width(), visible.minX(), visible.width(), o.x,
                    scroll.scroll().contentSize.width, anchor ? std::optional<double>(anchor->x) : std::nullopt),
            axis(axes.vertical, target.minY(), target.height(), visible.minY(), visible.height(), o.y,
                scroll.scroll().contentSize.height, anchor ? std::optional<double>(anchor->y) : std::nullopt)};
    }

    void performScrolls()
    {
        for (const auto& request : reconciler->takeScrollRequests()) {
            auto token = request.reader.lock();
            Element* reader = token ? token->element : nullptr;
            if (!reader) {
                continue;
            }
            // An entry not built yet is reached in a few steps: each layout near it measures it.
            Element* scroll = nullptr;
            Point start;
            for (int attempt = 0; attempt < 5; ++attempt) {
                auto target = locate(*reader, request.id);
                if (!target || !target->scrollView) {
                    break;
                }
                if (!scroll) {
                    scroll = target->scrollView;
                    start = scroll->scroll().contentOffset;
                }
                Point offset = offsetShowing(*target->scrollView, target->frame, request.anchor);
                Point& current = target->scrollView->scroll().contentOffset;
                if (std::abs(offset.x - current.x) < 0.5 && std::abs(offset.y - current.y) < 0.5 && target->exact) {
                    break;
                }
                current = offset;
                relayout(false);
            }
            if (!scroll || !request.animation || scroll->scroll().contentOffset == start) {
                continue;
            }
            // Animated: back to where it was, then glide to where it has to go.
            Point end = scroll->scroll().contentOffset;
            scroll->scroll().contentOffset = start;
            reconciler->motionOf(*scroll).track(MotionProperty::contentOffset) = Track::make(
                {start.x, start.y, 0, 0}, {end.x, end.y, 0, 0}, *request.animation, reconciler->passTime(), nullptr);
            relayout(false);
        }
    }

    void afterScroll()
    {
        relayout(false);
        reducePreferences();
        reconciler->runLifecycleEvents();
        if (didUpdate) {
            didUpdate();
        }
        // Indicators fade and pulled content springs back frame by frame.
        scheduleFrame();
    }
};

ViewHost::ViewHost(const View& root, Size size, EnvironmentValues environment)
    : impl_(std::make_shared<Impl>())
{
    requireMainThread("ViewHost");
    impl_->root = root;
    impl_->size = size;
    impl_->environment = std::move(environment);
    Impl* impl = impl_.get();
    impl_->reconciler = std::make_unique<Reconciler>([impl] { impl->requestUpdate(); });
    impl_->layout = std::make_unique<LayoutEngine>(*impl_->reconciler);
    impl_->events = std::make_unique<EventRouter>(
        *impl_->reconciler, [impl] { impl->afterScroll(); }, [impl] { impl->scheduleFrame(); });
    impl_->update();
}

ViewHost::~ViewHost()
{
    requireMainThread("ViewHost");
    // The router goes first: its pending long press refers to the tree.
    impl_->events.reset();
}

void ViewHost::setRoot(const View& root)
{
    requireMainThread("ViewHost");
    impl_->root = root;
    impl_->rootChanged = true;
    impl_->update();
}

void ViewHost::setSize(Size size)
{
    requireMainThread("ViewHost");
    if (impl_->size == size) {
        return;
    }
    impl_->size = size;
    impl_->layoutNeeded = true;
    impl_->update();
}

Size ViewHost::size() const
{
    requireMainThread("ViewHost");
    return impl_->size;
}

void ViewHost::setEnvironment(EnvironmentValues environment)
{
    requireMainThread("ViewHost");
    impl_->environment = std::move(environment);
    impl_->rootChanged = true;
    impl_->update();
}

void ViewHost::update()
{
    requireMainThread("ViewHost");
    impl_->update();
}

bool ViewHost::needsUpdate() const
{
    requireMainThread("ViewHost");
    return impl_->reconciler->hasDirty() || impl_->reconciler->hasLayoutRequest() || impl_->rootChanged
        || impl_->reconciler->hasScrollRequests();
}

void ViewHost::setDidUpdate(std::function<void()> didUpdate)
{
    impl_->didUpdate = std::move(didUpdate);
}

void ViewHost::setFrameRequest(std::function<bool()> request)
{
    requireMainThread("ViewHost");
    impl_->frameRequest = nullptr;
    if (std::exchange(impl_->frameByWindow, false)) {
        // On the timer: a window that asks for frames again asks from the next one on.
        impl_->frameScheduled = false;
        impl_->scheduleFrame();
    }
    impl_->frameRequest = std::move(request);
}

void ViewHost::advanceFrame()
{
    requireMainThread("ViewHost");
    if (!std::exchange(impl_->frameByWindow, false)) {
        return;
    }
    impl_->frameScheduled = false;
    impl_->frame();
}

namespace {

void describeElement(const Element& e, const std::string& label, int depth, std::string& out)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    if (!label.empty()) {
        out += "[" + label + "] ";
    }
    out += describeNodeLine(*e.node);
    // The receivers and preference writers the element keeps (outermost first): no elements of
    // their own, so on the element's line.
    const char* separator = " with ";
    forEachAttachment(e.attached(), [&](const Modifier& modifier) {
        out += std::exchange(separator, ", ");
        out += modifier.description();
    });
    out += '\n';
    if (e.kind() == ViewKind::section && e.children.size() >= 2) {
        if (e.children[0]->kind() != ViewKind::empty) {
            describeElement(*e.children[0], "header", depth + 1, out);
        }
        for (std::size_t i = 2; i < e.children.size(); ++i) {
            describeElement(*e.children[i], "", depth + 1, out);
        }
        if (e.children[1]->kind() != ViewKind::empty) {
            describeElement(*e.children[1], "footer", depth + 1, out);
        }
        return;
    }
    std::vector<std::string> labels(e.children.size());
    if (e.kind() == ViewKind::modified) {
        auto secondary = e.modifier()->secondaryViews();
        for (std::size_t i = 0; i < secondary.size() && i + 1 < labels.size(); ++i) {
            labels[i + 1] = secondary[i].first;
        }
        if (auto p = e.modifierAs<PresentationModifier>(); p && labels.size() > 1) {
            labels[1] = toString(p->kind);
        }
    } else if (e.kind() == ViewKind::group && e.node->as<GroupPayload>().forEach) {
        for (std::size_t i = 0; i < e.children.size(); ++i) {
            labels[i] = "id: " + e.children[i]->id().description();
        }
    }
    for (std::size_t i = 0; i < e.children.size(); ++i) {
        if (e.children[i]) {
            describeElement(*e.children[i], labels[i], depth + 1, out);
        }
    }
}

template <typename F> void visit(Element& e, F&& f)
{
    f(e);
    for (auto& child : e.children) {
        if (child) {
            visit(*child, f);
        }
    }
}

// Like visit, but only through what layout placed: a view-that-fits places the child it chose.
// Views on their way out are there until their transition ends.
template <typename F> void visitPlaced(Element& e, F&& f, double now)
{
    f(e);
    for (std::size_t i = 0; i < e.children.size(); ++i) {
        if (e.children[i] && (e.kind() != ViewKind::viewThatFits || e.selection() == static_cast<int>(i))) {
            visitPlaced(*e.children[i], f, now);
        }
    }
    for (auto& child : e.departing()) {
        if (child->motion() && child->motion()->transition && !child->motion()->transition->finished(now)) {
            visitPlaced(*child, f, now);
        }
    }
}

// The ids that name an element: a for-each item's id names the item's whole
// view, an id modifier the view it wraps (whose frame it shares).
template <typename F> void forEachName(const Element& e, F&& f)
{
    if (e.forEachItem && !e.id().isEmpty()) {
        f(e.id());
    }
    if (auto id = e.modifierAs<IdModifier>(); id && !(e.forEachItem && id->id == e.id())) {
        f(id->id);
    }
}

bool isNamed(const Element& e, const ViewId& id)
{
    bool named = false;
    forEachName(e, [&](const ViewId& name) { named = named || name == id; });
    return named;
}

} // namespace

std::optional<ViewHost::Impl::ScrollTarget> ViewHost::Impl::locate(Element& reader, const ViewId& id)
{
    Element* found = nullptr;
    std::optional<ScrollTarget> estimate;
    visit(reader, [&](Element& e) {
        if (found || id.isEmpty()) {
            return;
        }
        if (isNamed(e, id) && !e.departed) {
            found = &e;
            return;
        }
        // An entry of a lazy container: where the last layout put (or estimated) it.
        if (e.lazy() && !estimate) {
            const LazyState& state = *e.lazy();
            for (std::size_t i = 0; i < state.items.size() && i < state.starts.size(); ++i) {
                if (state.items[i].id == id) {
                    bool vertical = e.kind() == ViewKind::grid ? e.node->as<GridPayload>().axis == Axis::vertical
                                                               : e.node->as<StackPayload>().axis == StackAxis::vertical;
                    Rect r = vertical
                        ? Rect{e.frame.minX(), e.frame.minY() + state.starts[i], e.frame.width(), state.extents[i]}
                        : Rect{e.frame.minX() + state.starts[i], e.frame.minY(), state.extents[i], e.frame.height()};
                    estimate = ScrollTarget{scrollViewAround(&e), r, false};
                    break;
                }
            }
        }
    });
    if (found) {
        return ScrollTarget{scrollViewAround(found), found->frame, true};
    }
    return estimate;
}

std::string ViewHost::description() const
{
    requireMainThread("ViewHost");
    std::string out;
    if (Element* root = impl_->reconciler->root()) {
        describeElement(*root, "", 0, out);
    }
    return out;
}

std::optional<Rect> ViewHost::frame(const ViewId& id) const
{
    requireMainThread("ViewHost");
    std::optional<Rect> found;
    if (Element* root = impl_->reconciler->root()) {
        visitPlaced(
            *root,
            [&](Element& e) {
                if (!found && !id.isEmpty() && isNamed(e, id)) {
                    found = e.frame;
                }
            },
            animationTime());
    }
    return found;
}

std::vector<std::pair<ViewId, Rect>> ViewHost::frames() const
{
    requireMainThread("ViewHost");
    std::vector<std::pair<ViewId, Rect>> out;
    if (Element* root = impl_->reconciler->root()) {
        visitPlaced(
            *root, [&](Element& e) { forEachName(e, [&](const ViewId& id) { out.emplace_back(id, e.frame); }); },
            animationTime());
    }
    return out;
}

namespace {

AffineTransform aboutPoint(Point anchor, const AffineTransform& t)
{
    return AffineTransform::translation(-anchor.x, -anchor.y)
        .then(t)
        .then(AffineTransform::translation(anchor.x, anchor.y));
}

// What an element's own effects do to what it draws (its scale, rotation, transition, geometry).
AffineTransform ownTransform(const Element& e, double now)
{
    Rect frame = presentedFrame(e, now);
    auto anchor = [&](UnitPoint u) {
        return Point{frame.minX() + u.x * frame.width(), frame.minY() + u.y * frame.height()};
    };
    AffineTransform t;
    if (auto s = e.modifierAs<ScaleModifier>()) {
        MotionValue v = presentedValue(e, MotionProperty::scale, {s->x, s->y, 0, 0}, now);
        t = aboutPoint(anchor(s->anchor), AffineTransform::scale(v[0], v[1]));
    } else if (auto r = e.modifierAs<RotationModifier>()) {
        Angle angle{presentedScalar(e, MotionProperty::rotation, r->angle.radians, now)};
        t = aboutPoint(anchor(r->anchor), AffineTransform::rotation(angle));
    }
    // As drawn: the modifier's own effect inside, the transition and the matched geometry around it.
    AffineTransform motion;
    if (e.motion() && e.motion()->geometry) {
        motion = geometryTransform(frame, toRect(e.motion()->geometry->value(now)), e.motion()->geometryProperties,
            e.motion()->geometryAnchor);
    }
    if (e.motion() && e.motion()->transition) {
        const auto& m = *e.motion()->transition;
        bool rtl = e.environment.get<LayoutDirectionKey>() == LayoutDirection::rightToLeft;
        TransitionEffect fx = m.transition.effect(m.insertion, m.amount(now), frame.size, rtl);
        motion = aboutPoint(anchor(fx.anchor), AffineTransform::scale(fx.scaleX, fx.scaleY))
                     .then(AffineTransform::translation(fx.translation.x, fx.translation.y))
                     .then(motion);
    }
    return t.then(motion);
}

} // namespace

std::optional<Rect> ViewHost::presentedFrame(const ViewId& id) const
{
    requireMainThread("ViewHost");
    double now = animationTime();
    Element* found = nullptr;
    if (Element* root = impl_->reconciler->root()) {
        visitPlaced(
            *root,
            [&](Element& e) {
                if (!found && !id.isEmpty() && isNamed(e, id)) {
                    found = &e;
                }
            },
            now);
    }
    if (!found) {
        return std::nullopt;
    }
    // The effects of the view itself and of everything around it, innermost first.
    AffineTransform t;
    for (const Element* e = found; e; e = e->parent) {
        t = t.then(ownTransform(*e, now));
        if (e->departed && e->parent) {
            Point shift = platform::ui::presentedFrame(*e->parent, now).origin - e->motion()->departedFrom;
            t = t.then(AffineTransform::translation(shift.x, shift.y));
        }
    }
    return t.apply(platform::ui::presentedFrame(*found, now));
}

bool ViewHost::isAnimating() const
{
    requireMainThread("ViewHost");
    return impl_->isMoving();
}

std::optional<Rect> ViewHost::frameWithAccessibilityIdentifier(const std::string& accessibilityIdentifier) const
{
    requireMainThread("ViewHost");
    std::optional<Rect> found;
    if (Element* root = impl_->reconciler->root()) {
        visitPlaced(
            *root,
            [&](Element& e) {
                auto a = e.modifierAs<AccessibilityModifier>();
                if (!found && a && a->attribute == AccessibilityModifier::Attribute::identifier
                    && a->text == accessibilityIdentifier) {
                    found = e.frame;
                }
            },
            animationTime());
    }
    return found;
}

DisplayList ViewHost::displayList() const
{
    requireMainThread("ViewHost");
    Element* root = impl_->reconciler->root();
    return root ? DisplayListBuilder::build(*root, impl_->size, animationTime(), impl_->reconciler->presentations())
                : DisplayList();
}

Bitmap ViewHost::render(double scale, std::optional<Color> background) const
{
    requireMainThread("ViewHost");
    return Painter::paint(displayList(), impl_->size, scale, background);
}

bool ViewHost::tap(Point point)
{
    requireMainThread("ViewHost");
    impl_->events->pointerDown(point);
    return impl_->events->pointerUp(point);
}

void ViewHost::pointerDown(Point point)
{
    requireMainThread("ViewHost");
    impl_->events->pointerDown(point);
}
void ViewHost::pointerMove(Point point, std::optional<double> eventTime)
{
    requireMainThread("ViewHost");
    impl_->events->pointerMove(point, eventTime);
}
bool ViewHost::pointerUp(Point point, std::optional<double> eventTime)
{
    requireMainThread("ViewHost");
    return impl_->events->pointerUp(point, eventTime);
}
bool ViewHost::secondaryClick(Point point)
{
    requireMainThread("ViewHost");
    return impl_->events->secondaryClick(point);
}
void ViewHost::pointerCancel()
{
    requireMainThread("ViewHost");
    impl_->events->pointerCancel();
}
bool ViewHost::keyDown(const KeyStroke& key)
{
    requireMainThread("ViewHost");
    return impl_->events->keyDown(key);
}

bool ViewHost::insertText(const std::string& text)
{
    requireMainThread("ViewHost");
    return impl_->events->insertText(text);
}

namespace {
Element* firstFocusable(Element& e)
{
    if (e.modifierAs<FocusableModifier>()) {
        return &e;
    }
    for (auto& child : e.children) {
        if (Element* found = child ? firstFocusable(*child) : nullptr) {
            return found;
        }
    }
    return nullptr;
}
} // namespace

bool ViewHost::focus(const ViewId& id)
{
    requireMainThread("ViewHost");
    Element* target = nullptr;
    if (Element* root = impl_->reconciler->root()) {
        visit(*root, [&](Element& e) {
            if (!target && !id.isEmpty() && isNamed(e, id)) {
                target = firstFocusable(e);
            }
        });
    }
    impl_->events->setFocus(target);
    return target != nullptr;
}

std::optional<Rect> ViewHost::focusedFrame() const
{
    requireMainThread("ViewHost");
    Element* e = impl_->events->focusedElement();
    return e ? std::optional<Rect>(e->frame) : std::nullopt;
}

bool ViewHost::scroll(Point point, double dx, double dy)
{
    requireMainThread("ViewHost");
    return impl_->events->scrollWheel(point, dx, dy);
}

bool ViewHost::wheel(Point point, double dx, double dy)
{
    requireMainThread("ViewHost");
    return impl_->events->wheelNotches(point, dx, dy);
}

bool ViewHost::fling(Point point, double vx, double vy)
{
    requireMainThread("ViewHost");
    return impl_->events->fling(point, vx, vy);
}

namespace {
Element* scrollViewWithId(Element* root, const ViewId& id)
{
    Element* found = nullptr;
    if (root) {
        visit(*root, [&](Element& e) {
            if (found || id.isEmpty() || !isNamed(e, id)) {
                return;
            }
            // The id may sit on a modifier around the scroll view.
            Element* inner = &e;
            while (inner && inner->kind() != ViewKind::scrollView && !inner->children.empty()
                && (inner->kind() == ViewKind::modified || inner->kind() == ViewKind::component
                    || inner->kind() == ViewKind::anyView)) {
                inner = inner->children[0].get();
            }
            if (inner && inner->kind() == ViewKind::scrollView) {
                found = inner;
            }
        });
    }
    return found;
}
} // namespace

std::optional<Point> ViewHost::contentOffset(const ViewId& scrollViewId) const
{
    requireMainThread("ViewHost");
    if (Element* e = scrollViewWithId(impl_->reconciler->root(), scrollViewId)) {
        return e->scroll().contentOffset;
    }
    return std::nullopt;
}

bool ViewHost::setContentOffset(const ViewId& scrollViewId, Point offset)
{
    requireMainThread("ViewHost");
    Element* e = scrollViewWithId(impl_->reconciler->root(), scrollViewId);
    if (!e) {
        return false;
    }
    bool moved
        = EventRouter::scrollBy(*e, offset.x - e->scroll().contentOffset.x, offset.y - e->scroll().contentOffset.y);
    if (moved) {
        impl_->afterScroll();
    }
    return moved;
}

namespace {
Element* scrollViewOf(const ScrollViewHandle& handle, const Reconciler& reconciler)
{
    auto token = handle.token().lock();
    if (!token || !token->element || token->reconciler != &reconciler
        || token->element->kind() != ViewKind::scrollView) {
        return nullptr;
    }
    return token->element;
}
} // namespace

std::vector<ScrollViewState> ViewHost::scrollViews() const
{
    requireMainThread("ViewHost");
    std::vector<ScrollViewState> found;
    if (Element* root = impl_->reconciler->root()) {
        visit(*root, [&](Element& e) {
            if (e.kind() == ViewKind::scrollView) {
                found.push_back({ScrollViewHandle(impl_->reconciler->tokenFor(e)), e.frame, e.scroll().contentOffset,
                    e.scroll().contentSize});
            }
        });
    }
    return found;
}

std::optional<ScrollViewState> ViewHost::scrollView(const ScrollViewHandle& handle) const
{
    requireMainThread("ViewHost");
    Element* e = scrollViewOf(handle, *impl_->reconciler);
    if (!e) {
        return std::nullopt;
    }
    return ScrollViewState{handle, e->frame, e->scroll().contentOffset, e->scroll().contentSize};
}

bool ViewHost::setContentOffset(const ScrollViewHandle& handle, Point offset)
{
    requireMainThread("ViewHost");
    Element* e = scrollViewOf(handle, *impl_->reconciler);
    if (!e) {
        return false;
    }
    bool moved
        = EventRouter::scrollBy(*e, offset.x - e->scroll().contentOffset.x, offset.y - e->scroll().contentOffset.y);
    if (moved) {
        impl_->afterScroll();
    }
    return moved;
}

AccessibilityNode ViewHost::accessibilityTree() const
{
    requireMainThread("ViewHost");
    return exportAccessibility(impl_->reconciler->root(), impl_->reconciler->presentations(), impl_->size);
}

std::size_t ViewHost::evaluationCount() const
{
    requireMainThread("ViewHost");
    std::size_t count = 0;
    if (Element* root = impl_->reconciler->root()) {
        visit(*root, [&](Element& e) {
            if (e.component) {
                count += e.component->evaluations;
            }
        });
    }
    return count;
}

} // namespace platform::ui
