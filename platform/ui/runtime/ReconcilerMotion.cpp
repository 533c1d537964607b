// Motion: the changes of an update pass and their animations, views coming in and going out with
// their transitions, animated values and frames, matched geometry, and scroll offsets that animate.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

void Reconciler::noteChange(Element& element, const std::optional<Animation>& animation)
{
    const auto index = static_cast<std::int32_t>(changes_.size());
    changes_.push_back(animation);
    passAnimated_ = passAnimated_ || animation.has_value();
    auto marked = [this](Element& e) -> ChangeMark& {
        if (!markOf(e)) {
            changeMarks_.push_back({&e, -1, -1});
            e.changeMark = static_cast<std::uint32_t>(changeMarks_.size());
        }
        return changeMarks_[e.changeMark - 1];
    };
    marked(element).own = index;
    for (Element* e = element.parent; e; e = e->parent) {
        auto& inner = marked(*e).inner;
        if (inner < 0 || (animation && !changes_[static_cast<std::size_t>(inner)])) {
            inner = index;
        }
    }
}

std::optional<Animation> Reconciler::changeAnimation(const Element* element) const
{
    auto at = [this](std::int32_t index) -> const std::optional<Animation>* {
        return index >= 0 && static_cast<std::size_t>(index) < changes_.size()
            ? &changes_[static_cast<std::size_t>(index)]
            : nullptr;
    };
    const std::optional<Animation>* inner = nullptr;
    for (const Element* e = element; e; e = e->parent) {
        const ChangeMark* mark = markOf(*e);
        if (!mark) {
            continue;
        }
        if (const auto* own = at(mark->own)) {
            return *own;
        }
        if (!inner) {
            inner = at(mark->inner);
        }
    }
    return inner ? *inner : std::nullopt;
}

namespace {

// The transition a view asks for, through the wrappers around it (modifiers, components).
std::optional<Transition> transitionOf(const Element& element)
{
    for (const Element* e = &element; e;) {
        if (auto t = e->modifierAs<TransitionModifier>()) {
            return t->transition;
        }
        bool wrapper
            = e->kind() == ViewKind::modified || e->kind() == ViewKind::component || e->kind() == ViewKind::anyView;
        e = wrapper && !e->children.empty() ? e->children[0].get() : nullptr;
    }
    return std::nullopt;
}

// The animation of a view coming in or going out: its transition's own, else the change's.
std::optional<Animation> transitionAnimation(
    const Transition& transition, bool insertion, const std::optional<Animation>& surrounding)
{
    std::optional<Animation> animation = surrounding;
    if (auto attached = transition.attachedAnimation(insertion)) {
        animation = *attached;
    }
    // A transition runs once even under an animation that repeats forever.
    if (animation && !std::isfinite(animation->totalDuration())) {
        animation = animation->repeatCount(1, false);
    }
    return animation;
}

} // namespace

const Reconciler::ChangeMark* Reconciler::markOf(const Element& element) const
{
    const std::uint32_t mark = element.changeMark;
    return mark != 0 && mark <= changeMarks_.size() && changeMarks_[mark - 1].element == &element
        ? &changeMarks_[mark - 1]
        : nullptr;
}

void Reconciler::beginPass(double now)
{
    ++pass_;
    now_ = now;
    changes_.clear();
    changeMarks_.clear();
    passAnimated_ = false;
}

void Reconciler::endPass()
{
    changes_.clear();
    passAnimated_ = false;
    departedMatches_.clear();
}

std::optional<Animation> Reconciler::animationFor(const Element* element) const
{
    if (sawImplicitAnimation_) {
        for (const Element* e = element; e; e = e->parent) {
            if (auto a = e->modifierAs<AnimationModifier>()) {
                return a->animation;
            }
        }
    }
    return *building_ ? buildAnimation_ : changeAnimation(element);
}

Motion& Reconciler::motionOf(Element& element)
{
    if (!element.motion()) {
        element.ensureMotion();
        moving_.push_back(tokenFor(element));
    }
    return *element.motion();
}

void Reconciler::beginInsertion(Element& element)
{
    if (suppressTransitions_ || !element.parent || element.parent->bornPass == pass_ || !element.shown) {
        return;
    }
    Transition transition = transitionOf(element).value_or(Transition::opacity());
    auto animation = transitionAnimation(transition, true, animationFor(element.parent));
    if (!animation || transition.changesNothing(true)) {
        return;
    }
    motionOf(element).transition = TransitionMotion{transition, true, *animation, now_, animation->totalDuration()};
}

void Reconciler::remove(Element* parent, std::unique_ptr<Element> element)
{
    if (!element) {
        return;
    }
    layoutChanged_ = true;
    if (!parent || suppressTransitions_ || !element->shown || element->departed) {
        discard(std::move(element));
        return;
    }
    if (!matched_.empty()) {
        noteDepartedMatches(*element);
    }
    Transition transition = transitionOf(*element).value_or(Transition::opacity());
    auto animation = transitionAnimation(transition, false, animationFor(parent));
    if (!animation || transition.changesNothing(false)) {
        discard(std::move(element));
        return;
    }
    Motion& motion = motionOf(*element);
    motion.transition = TransitionMotion{transition, false, *animation, now_, animation->totalDuration()};
    motion.departedFrom = parent->frame.origin;
    element->departed = true;
    parent->departingList().push_back(std::move(element));
}

void Reconciler::animateChange(Element& element, const ViewNode& previous)
{
    auto animate = [&](MotionProperty property, const MotionValue& from, const MotionValue& to) {
        if (from == to) {
            return;
        }
        auto animation = animationFor(&element);
        std::optional<Track>* running = element.motion() ? &element.motion()->track(property) : nullptr;
        if (!animation) {
            // A change without animation shows the new value at once.
            if (running) {
                running->reset();
            }
            return;
        }
        const Track* current = running && *running ? &**running : nullptr;
        motionOf(element).track(property) = Track::make(from, to, *animation, now_, current);
    };
    auto scalar = [](double v) { return MotionValue{finiteOr(v, 0.0), 0, 0, 0}; };
    const ViewNode& node = *element.node;
    switch (node.kind) {
    case ViewKind::modified: {
        const Modifier& now = node.as<ModifiedPayload>().modifier;
        const Modifier& before = previous.as<ModifiedPayload>().modifier;
        if (auto m = now.as<OpacityModifier>()) {
            animate(MotionProperty::opacity, scalar(before.as<OpacityModifier>()->opacity), scalar(m->opacity));
        } else if (auto m = now.as<ScaleModifier>()) {
            auto b = before.as<ScaleModifier>();
            animate(MotionProperty::scale, {finiteOr(b->x, 1), finiteOr(b->y, 1), 0, 0},
                {finiteOr(m->x, 1), finiteOr(m->y, 1), 0, 0});
        } else if (auto m = now.as<RotationModifier>()) {
            animate(MotionProperty::rotation, scalar(before.as<RotationModifier>()->angle.radians),
                scalar(m->angle.radians));
        } else if (auto m = now.as<CornerRadiusModifier>()) {
            animate(MotionProperty::cornerRadius, scalar(before.as<CornerRadiusModifier>()->radius), scalar(m->radius));
        } else if (auto m = now.as<BlurModifier>()) {
            animate(MotionProperty::blur, scalar(before.as<BlurModifier>()->radius), scalar(m->radius));
        }
        break;
    }
    case ViewKind::fill:
    case ViewKind::shape: {
        // Plain colours blend; gradients and adaptive colours change at once.
        auto colorOf = [](const ViewNode& n) -> std::optional<Color> {
            const Paint* paint = nullptr;
            if (n.kind == ViewKind::fill) {
                paint = &n.as<FillPayload>().paint;
            } else if (const auto& fill = n.as<ShapePayload>().fill) {
                paint = &*fill;
            }
            const Color* c = paint ? std::get_if<Color>(paint) : nullptr;
            return c && !c->isAdaptive() ? std::optional<Color>(*c) : std::nullopt;
        };
        auto from = colorOf(previous), to = colorOf(node);
        if (from && to) {
            animate(MotionProperty::color, toMotionValue(*from), toMotionValue(*to));
        } else if (element.motion()) {
            element.motion()->track(MotionProperty::color).reset();
        }
        break;
    }
    default:
        break;
    }
}

void Reconciler::animateFrames(
    const std::vector<std::pair<std::weak_ptr<detail::ElementToken>, Rect>>& moved, bool animated)
{
    for (const auto& [weak, before] : moved) {
        auto token = weak.lock();
        Element* e = token ? token->element : nullptr;
        if (!e || e->departed) {
            continue;
        }
        std::optional<Track>* running = e->motion() ? &e->motion()->track(MotionProperty::frame) : nullptr;
        auto animation = animated ? animationFor(e) : std::nullopt;
        if (animation) {
            const Track* current = running && *running ? &**running : nullptr;
            motionOf(*e).track(MotionProperty::frame)
                = Track::make(toMotionValue(before), toMotionValue(e->frame), *animation, now_, current);
        } else if (running && *running) {
            // Moved without animation (scrolled, say): the running animation moves along.
            Track& track = **running;
            MotionValue to = toMotionValue(e->frame);
            for (std::size_t i = 0; i < to.size(); ++i) {
                track.from[i] += to[i] - track.to[i];
            }
            track.to = to;
        }
    }
}

void Reconciler::noteDepartedMatches(Element& element)
{
    if (auto m = element.modifierAs<MatchedGeometryModifier>()) {
        departedMatches_.push_back({m->id, m->ns, presentedFrame(element, now_), tokenFor(element)});
    }
    for (auto& child : element.children) {
        if (child) {
            noteDepartedMatches(*child);
        }
    }
}

std::vector<Element*> Reconciler::matchedElements()
{
    std::vector<Element*> live;
    std::erase_if(matched_, [&](const std::weak_ptr<detail::ElementToken>& weak) {
        auto token = weak.lock();
        if (!token || !token->element) {
            return true;
        }
        if (!token->element->modifierAs<MatchedGeometryModifier>()) {
            return true;
        }
        live.push_back(token->element);
        return false;
    });
    return live;
}

void Reconciler::animateMatchedGeometry()
{
    if (departedMatches_.empty()) {
        return;
    }
    for (Element* e : matchedElements()) {
        if (e->bornPass != pass_ || e->departed) {
            continue;
        }
        const auto* m = e->modifierAs<MatchedGeometryModifier>();
        auto match = std::find_if(departedMatches_.begin(), departedMatches_.end(),
            [&](const DepartedMatch& d) { return d.id == m->id && d.ns == m->ns; });
        if (match == departedMatches_.end()) {
            continue;
        }
        auto animation = animationFor(e);
        if (!animation) {
            continue;
        }
        Motion& motion = motionOf(*e);
        motion.geometry = Track::make(toMotionValue(match->frame), toMotionValue(e->frame), *animation, now_, nullptr);
        motion.geometryProperties = m->properties;
        motion.geometryAnchor = m->anchor;
        // The view that left moves along towards the newcomer while it fades.
        if (auto token = match->element.lock(); token && token->element) {
            Element& old = *token->element;
            Motion& oldMotion = motionOf(old);
            oldMotion.geometry
                = Track::make(toMotionValue(old.frame), toMotionValue(e->frame), *animation, now_, nullptr);
            oldMotion.geometryProperties = m->properties;
            oldMotion.geometryAnchor = m->anchor;
        }
    }
}

bool Reconciler::settleMotion(double now)
{
    std::vector<Element*> ended;
    std::erase_if(moving_, [&](const std::weak_ptr<detail::ElementToken>& weak) {
        auto token = weak.lock();
        Element* e = token ? token->element : nullptr;
        if (!e || !e->motion()) {
            return true;
        }
        bool still = e->motion()->settle(now);
        if (e->departed && e->motion()->transition && e->motion()->transition->finished(now)) {
            ended.push_back(e);
            return true;
        }
        if (!still) {
            e->clearMotion();
            return true;
        }
        return false;
    });
    // Removed views whose way out ended go now; one may hold another, so each is found again.
    std::vector<std::weak_ptr<detail::ElementToken>> endedTokens;
    for (Element* e : ended) {
        endedTokens.push_back(tokenFor(*e));
    }
    for (auto& weak : endedTokens) {
        auto token = weak.lock();
        Element* e = token ? token->element : nullptr;
        if (!e || !e->parent) {
            continue;
        }
        auto& siblings = e->parent->departingList();
        auto it = std::find_if(siblings.begin(), siblings.end(), [e](const auto& p) { return p.get() == e; });
        if (it != siblings.end()) {
            auto element = std::move(*it);
            siblings.erase(it);
            discard(std::move(element));
        }
    }
    return !moving_.empty();
}

bool Reconciler::advanceScrolling(double now)
{
    bool moved = false;
    for (const auto& weak : moving_) {
        auto token = weak.lock();
        Element* e = token ? token->element : nullptr;
        if (!e || !e->motion()) {
            continue;
        }
        auto& track = e->motion()->track(MotionProperty::contentOffset);
        if (!track) {
            continue;
        }
        MotionValue v = track->value(now);
        Point offset{v[0], v[1]};
        if (track->finished(now)) {
            offset = {track->to[0], track->to[1]};
            track.reset();
        }
        if (offset != e->scroll().contentOffset) {
            e->scroll().contentOffset = offset;
            moved = true;
        }
    }
    return moved;
}

} // namespace platform::ui
