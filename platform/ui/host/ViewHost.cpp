#include "platform/ui/host/ViewHost.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Describe.h"
#include "platform/ui/host/AccessibilityExport.h"
#include "platform/ui/host/ViewHostImpl.h"
#include "platform/ui/input/EventRouter.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/render/DisplayListBuilder.h"
#include "platform/ui/render/Painter.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/MainThread.h"
#include "platform/ui/runtime/Reconciler.h"
#include "platform/ui/runtime/Transaction.h"

namespace platform::ui {

void ViewHost::Impl::requestUpdate()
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

void ViewHost::Impl::update()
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

void ViewHost::Impl::relayout(bool animated)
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

void ViewHost::Impl::scheduleFrame()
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

void ViewHost::Impl::frame()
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

EnvironmentValues ViewHost::Impl::rootEnvironment() const
{
    return preferredScheme ? environment.with<ColorSchemeKey>(*preferredScheme) : environment;
}

void ViewHost::Impl::afterScroll()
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

} // namespace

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
