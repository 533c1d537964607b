#include "platform/ui/runtime/Reconciler.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/runtime/MainThread.h"
#include "platform/ui/runtime/Transaction.h"

namespace platform::ui {

void detail::invalidateWatcher(const std::shared_ptr<void>& token)
{
    Invalidator(std::static_pointer_cast<detail::ElementToken>(token))();
}

void Invalidator::operator()() const
{
    auto deliver = [token = token_] {
        if (auto t = token.lock(); t && t->element && t->reconciler) {
            t->reconciler->invalidate(*t->element);
        }
    };
    if (DispatchQueue::isMainThread()) {
        deliver();
    } else {
        DispatchQueue::main().async(deliver);
    }
}

namespace {

bool compatible(const Element& element, const ViewNode& node)
{
    const ViewNode& old = *element.node;
    if (old.kind != node.kind) {
        return false;
    }
    switch (node.kind) {
    case ViewKind::modified:
        return old.as<ModifiedPayload>().modifier.index() == node.as<ModifiedPayload>().modifier.index();
    case ViewKind::component: {
        const Component& a = *old.as<ComponentPayload>().component;
        const Component& b = *node.as<ComponentPayload>().component;
        return typeid(a) == typeid(b);
    }
    case ViewKind::stack:
        return old.as<StackPayload>().axis == node.as<StackPayload>().axis;
    case ViewKind::grid:
        return old.as<GridPayload>().axis == node.as<GridPayload>().axis;
    default:
        return true;
    }
}

template <typename M, typename... Ms> constexpr bool isAnyOf = (std::is_same_v<M, Ms> || ...);

// Whether an element built from `previous` keeps its measured sizes and frames when it shows
// `now` instead (its children answer for themselves): fills and shapes take what they are offered,
// and modifiers that only paint, or lay out with equal settings, size and place as before.
bool keepsLayout(const ViewNode& previous, const ViewNode& now, bool sameEnvironment)
{
    switch (now.kind) {
    case ViewKind::fill:
    case ViewKind::shape:
    case ViewKind::canvas:
        return previous.kind == now.kind;
    case ViewKind::component:
        return previous.kind == now.kind && sameEnvironment;
    case ViewKind::text:
        return previous.kind == now.kind && sameEnvironment
            && previous.as<TextPayload>() == now.as<TextPayload>();
    case ViewKind::modified:
        break;
    default:
        return false;
    }
    if (previous.kind != ViewKind::modified || !sameEnvironment) {
        return false;
    }
    const Modifier& before = previous.as<ModifiedPayload>().modifier;
    return now.as<ModifiedPayload>().modifier.visit([&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        const M* o = before.as<M>();
        if (!o) {
            return false;
        }
        if constexpr (std::is_same_v<M, FrameModifier>) {
            return o->width == m.width && o->height == m.height && o->alignment == m.alignment;
        } else if constexpr (std::is_same_v<M, PaddingModifier>) {
            return o->insets == m.insets;
        } else if constexpr (std::is_same_v<M, BackgroundModifier> || std::is_same_v<M, OverlayModifier>) {
            return o->alignment == m.alignment;
        } else if constexpr (std::is_same_v<M, IdModifier>) {
            return o->id == m.id;
        } else {
            // Paint, events, what is handed up after layout, and environment writes (the
            // content, seeing another environment, is measured again on its own).
            return isAnyOf<M, EnvironmentModifier, FontModifier, DisabledModifier, LineLimitModifier,
                MultilineTextAlignmentModifier, LineSpacingModifier, MinimumScaleFactorModifier, TruncationModeModifier,
                DynamicTypeSizeModifier, OpacityModifier, TapGestureModifier, AccessibilityModifier, OnAppearModifier,
                OnDisappearModifier, ForegroundStyleModifier, CornerRadiusModifier, ClipShapeModifier, ShadowModifier,
                BlurModifier, OnReceiveModifier, OnChangeModifier, PreferenceModifier, OnPreferenceChangeModifier,
                LongPressGestureModifier, PressGestureModifier, AllowsHitTestingModifier, ContentShapeModifier>;
        }
    });
}

} // namespace

Reconciler::Reconciler(std::function<void()> requestUpdate)
    : requestUpdate_(std::move(requestUpdate))
{
}

Reconciler::~Reconciler()
{
    // Elements go without running their disappear actions: the whole tree ends.
    root_.reset();
}

void Reconciler::setRoot(const View& root, const EnvironmentValues& environment)
{
    requireMainThread("the view tree");
    // A new root animates when it was set inside withAnimation.
    std::optional<Animation> animation;
    if (auto transaction = currentTransactionAnimation()) {
        animation = *transaction;
    }
    buildAnimation_ = animation;
    *building_ = true;
    root_ = build(root, nullptr, std::move(root_), environment, {}, true);
    *building_ = false;
    buildAnimation_.reset();
    if (root_) {
        noteChange(*root_, animation);
    }
    // What the first build shows is simply there; later changes may come and go with transitions.
    suppressTransitions_ = false;
}

std::unique_ptr<Element> Reconciler::build(const View& outer, Element* parent, std::unique_ptr<Element> old,
    const EnvironmentValues& environment, const ViewId& id, bool shown)
{
    // Value receivers and preference writers around the view are kept by its content's element.
    const View* inner = &outer;
    while (isAttachment(inner->node())) {
        inner = &inner->node().as<ModifiedPayload>().content;
    }
    const View& view = *inner;
    const std::shared_ptr<const ViewNode>* attached = inner != &outer ? &outer.nodePointer() : nullptr;
    const auto& node = view.nodePointer();
    // An element matches a view with the same kinds of attachments (as the elements they once
    // made would have matched, one by one).
    if (old && !sameAttachmentKinds(old->attached(), attached ? attached->get() : nullptr)) {
        remove(parent, std::move(old));
    }
    if (old && old->node == node && old->environment.isSame(environment) && old->id() == id) {
        // The very same description in the very same environment: nothing below can differ.
        old->parent = parent;
        if (setAttachments(*old, attached)) {
            refreshSummary(*old);
        }
        setShown(*old, shown);
        return old;
    }
    if (old && !compatible(*old, *node)) {
        remove(parent, std::move(old));
    }
    bool fresh = !old;
    std::unique_ptr<Element> element = fresh ? std::make_unique<Element>() : std::move(old);
    bool wasShown = element->shown;
    std::shared_ptr<const ViewNode> previous = element->node;
    bool sameEnvironment = !fresh && element->environment.isSame(environment);
    element->setNode(node);
    element->parent = parent;
    element->depth = parent ? parent->depth + 1 : 0;
    element->environment = environment;
    element->setId(id);
    element->clearPreferenceCache();
    setAttachments(*element, attached);
    // The receivers connect when the view appears, after its content (as an element of their own
    // around it would), and go when it disappears.
    auto showAttached = [&] {
        if (attached && (fresh ? element->shown : wasShown != element->shown)) {
            showAttachments(*element, element->shown);
        }
    };
    // Whether anything below changes sizes or places is gathered while the subtree is built; a
    // change that only repaints keeps the measured sizes and frames.
    bool outerLayoutChanged = std::exchange(layoutChanged_, false);
    bool keepLayout = !fresh && keepsLayout(*previous, *node, sameEnvironment);
    if (fresh) {
        element->bornPass = pass_;
    }
    auto finishLayout = [&] {
        if (!keepLayout || layoutChanged_) {
            element->clearLayout();
            layoutChanged_ = true;
        }
        layoutChanged_ = layoutChanged_ || outerLayoutChanged;
    };

    if (node->kind == ViewKind::component) {
        if (fresh) {
            element->component = std::make_unique<detail::ComponentState>();
            tokenFor(*element);
        }
        const Component& now = *node->as<ComponentPayload>().component;
        bool unchanged = !fresh && !element->component->dirty && sameEnvironment && !element->children.empty()
            && now.isEqual(*previous->as<ComponentPayload>().component);
        if (unchanged) {
            setShown(*element, shown);
        } else {
            element->shown = shown;
            evaluate(*element);
        }
        showAttached();
        finishLayout();
        refreshSummary(*element);
        if (fresh) {
            beginInsertion(*element);
        }
        return element;
    }
    element->shown = shown;
    buildContent(*element, fresh, environment, sameEnvironment ? previous.get() : nullptr);
    if (!fresh && previous != node) {
        animateChange(*element, *previous);
    }
    if (node->kind == ViewKind::modified) {
        attachModifier(*element, fresh, wasShown, fresh ? nullptr : previous.get());
    }
    showAttached();
    finishLayout();
    refreshSummary(*element);
    if (fresh) {
        beginInsertion(*element);
    }
    return element;
}

void Reconciler::evaluate(Element& element)
{
    auto& state = *element.component;
    // Re-evaluated for a change of its own: what it builds animates as that change's transaction
    // said; otherwise as the change that rebuilds it.
    const bool ownChange = std::exchange(state.dirty, false);
    std::optional<Animation> outerAnimation = buildAnimation_;
    if (ownChange) {
        auto* animation = state.held ? state.held->changeAnimation.get() : nullptr;
        buildAnimation_ = animation ? std::optional<Animation>(*animation) : std::nullopt;
        if (state.held) {
            state.held->changeAnimation.reset();
        }
        noteChange(element, buildAnimation_);
    }
    ++state.evaluations;
    bool wasBuilding = *building_;
    *building_ = true;
    BodyContext context(state, element.environment, Invalidator(state.token));
    View body = element.node->as<ComponentPayload>().component->body(context);
    // New connections first, then the old ones go: a source never sees a gap.
    std::vector<Subscription> previous;
    std::vector<Subscription> dependencies = context.takeDependencies();
    if (state.held || !dependencies.empty()) {
        previous = std::exchange(state.ensureHeld().dependencies, std::move(dependencies));
    }
    std::vector<ObjectWatch> previousWatches = std::move(state.watches);
    state.watches = context.takeWatches();
    previous.clear();
    previousWatches.clear();
    if (element.children.empty()) {
        element.children.resize(1);
    }
    element.children[0] = build(body, &element, std::move(element.children[0]), element.environment, {}, element.shown);
    while (element.children.size() > 1) {
        auto child = std::move(element.children.back());
        element.children.pop_back();
        remove(&element, std::move(child));
    }
    *building_ = wasBuilding;
    buildAnimation_ = std::move(outerAnimation);
}

void Reconciler::invalidate(Element& element)
{
    requireMainThread("the view tree");
    if (!element.component) {
        return;
    }
    // The change animates (in the pass that shows it) as the transaction that made it says; a
    // later transaction's word replaces an earlier one's, a change outside any keeps it.
    if (auto transaction = currentTransactionAnimation()) {
        if (*transaction || element.component->held) {
            element.component->ensureHeld().changeAnimation
                = *transaction ? std::make_unique<Animation>(**transaction) : nullptr;
        }
    }
    if (element.component->dirty) {
        return;
    }
    element.component->dirty = true;
    dirty_.push_back(element.component->token);
    if (requestUpdate_) {
        requestUpdate_();
    }
}

std::weak_ptr<detail::ElementToken> Reconciler::tokenFor(Element& element)
{
    auto& token = element.component ? element.component->token : element.ensureHooks().token;
    if (!token) {
        token = std::make_shared<detail::ElementToken>(detail::ElementToken{&element, this});
    }
    return token;
}

void Reconciler::relayout(Element& element)
{
    requireMainThread("the view tree");
    invalidateLayoutUpwards(&element);
    bool first = !layoutRequested_;
    layoutRequested_ = true;
    if (first && requestUpdate_) {
        requestUpdate_();
    }
}

void Reconciler::redraw(Element&)
{
    requireMainThread("the view tree");
    bool first = !layoutRequested_;
    layoutRequested_ = true;
    if (first && requestUpdate_) {
        requestUpdate_();
    }
}

bool Reconciler::evaluateDirty()
{
    requireMainThread("the view tree");
    if (dirty_.empty()) {
        return false;
    }
    // One batch per pass: views dirtied while this batch evaluates wait for the next turn.
    // Elements may go away while an ancestor re-evaluates, so each is looked up again by its token.
    std::vector<std::pair<int, std::weak_ptr<detail::ElementToken>>> tokens;
    for (auto& weak : std::exchange(dirty_, {})) {
        if (auto token = weak.lock(); token && token->element) {
            tokens.emplace_back(token->element->depth, weak);
        }
    }
    std::stable_sort(tokens.begin(), tokens.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    bool any = false;
    for (auto& [depth, weak] : tokens) {
        auto token = weak.lock();
        if (!token || !token->element || !token->element->component->dirty) {
            continue;
        }
        Element& element = *token->element;
        bool departed = false;
        for (const Element* e = &element; e && !departed; e = e->parent) {
            departed = e->departed;
        }
        if (departed) {
            continue; // only shows its way out
        }
        *building_ = true;
        layoutChanged_ = false;
        evaluate(element);
        *building_ = false;
        if (layoutChanged_) {
            invalidateLayoutUpwards(&element);
        } else {
            // Only repainted: sizes and frames stand, but what it hands up may differ.
            for (Element* e = &element; e; e = e->parent) {
                e->clearPreferenceCache();
            }
        }
        refreshSummaryUpwards(&element);
        any = true;
    }
    return any;
}

bool Reconciler::buildGeometryContent(Element& reader, const GeometryProxy& proxy)
{
    requireMainThread("the view tree");
    auto& readers = reader.ensureHooks().ensureReaders();
    if (readers.geometry && *readers.geometry == proxy && !reader.children.empty()) {
        return false;
    }
    readers.geometry = std::make_unique<GeometryProxy>(proxy);
    const auto& content = reader.node->as<GeometryReaderPayload>().content;
    View view = content ? content(proxy) : View();
    bool wasBuilding = *building_;
    // Built during layout: it changes with the change that gave the reader its new space.
    std::optional<Animation> outerAnimation
        = std::exchange(buildAnimation_, wasBuilding ? buildAnimation_ : changeAnimation(&reader));
    *building_ = true;
    // Content built for the space it got is no insertion.
    bool wasSuppressed = std::exchange(suppressTransitions_, true);
    if (reader.children.empty()) {
        reader.children.resize(1);
    }
    reader.children[0] = build(view, &reader, std::move(reader.children[0]), reader.environment, {}, reader.shown);
    suppressTransitions_ = wasSuppressed;
    *building_ = wasBuilding;
    buildAnimation_ = std::move(outerAnimation);
    refreshSummaryUpwards(&reader);
    return true;
}

void Reconciler::invalidateLayoutUpwards(Element* element)
{
    for (Element* e = element; e; e = e->parent) {
        e->clearLayout();
    }
}

bool Reconciler::refreshSummary(Element& element)
{
    bool readers = element.modifierAs<OnPreferenceChangeModifier>() || element.modifierAs<ScrollOffsetChangeModifier>();
    bool sensitive = element.lazy() || element.kind() == ViewKind::scrollView
        || element.kind() == ViewKind::geometryReader || element.kind() == ViewKind::viewThatFits
        || element.modifierAs<MatchedGeometryModifier>() || element.modifierAs<PresentationModifier>();
    bool customLayout = element.kind() == ViewKind::customLayout;
    const bool zIndexInChain = !element.children.empty()
        && (element.modifierAs<ZIndexModifier>()
            || (element.isChainLink() && element.children[0] && element.children[0]->zIndexInChain));
    PreferenceKeys keys;
    if (auto p = element.modifierAs<PreferenceModifier>()) {
        keys.push_back(p->ops.key.id);
    }
    forEachAttachment(element.attached(), [&](const Modifier& modifier) {
        if (auto p = modifier.as<PreferenceModifier>(); p && !keys.contains(p->ops.key.id)) {
            keys.push_back(p->ops.key.id);
        }
    });
    for (const auto& child : element.children) {
        if (!child) {
            continue;
        }
        readers = readers || child->subtreeHasReaders;
        sensitive = sensitive || child->subtreePlacementSensitive;
        customLayout = customLayout || child->subtreeHasCustomLayout;
        for (const void* key : child->subtreePreferenceKeys()) {
            if (!keys.contains(key)) {
                keys.push_back(key);
            }
        }
    }
    const PreferenceKeySet& held = element.subtreePreferenceKeys();
    bool changed = readers != element.subtreeHasReaders || sensitive != element.subtreePlacementSensitive
        || customLayout != element.subtreeHasCustomLayout || zIndexInChain != element.zIndexInChain
        || keys.size() != held.size() || !std::is_permutation(keys.begin(), keys.end(), held.begin());
    element.subtreeHasReaders = readers;
    element.subtreePlacementSensitive = sensitive;
    element.subtreeHasCustomLayout = customLayout;
    element.zIndexInChain = zIndexInChain;
    if (!held.holdsExactly(keys)) {
        // Nearly always a child's list (an element above a writer holds what is below it).
        const auto same = std::find_if(element.children.begin(), element.children.end(),
            [&](const auto& child) { return child && child->subtreePreferenceKeys().holdsExactly(keys); });
        element.setSubtreePreferenceKeys(
            same != element.children.end() ? (*same)->subtreePreferenceKeys() : PreferenceKeySet::of(keys));
    }
    return changed;
}

void Reconciler::refreshSummaryUpwards(Element* element)
{
    // Ancestors were current before this subtree changed: stop where nothing changes.
    for (Element* e = element; e && refreshSummary(*e); e = e->parent) { }
}

void Reconciler::requestScroll(Element& reader, ViewId id, std::optional<UnitPoint> anchor)
{
    requireMainThread("the view tree");
    std::optional<Animation> animation;
    if (auto transaction = currentTransactionAnimation()) {
        animation = *transaction;
    }
    scrollRequests_.push_back({tokenFor(reader), std::move(id), anchor, std::move(animation)});
    if (requestUpdate_) {
        requestUpdate_();
    }
}

} // namespace platform::ui
