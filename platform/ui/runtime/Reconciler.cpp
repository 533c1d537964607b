#include "platform/ui/runtime/Reconciler.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <unordered_map>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/runtime/BlockPool.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/MainThread.h"
#include "platform/ui/runtime/Transaction.h"

#if defined(__SANITIZE_ADDRESS__)
#define VITRANE_ELEMENT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VITRANE_ELEMENT_POOL 0
#endif
#endif
#ifndef VITRANE_ELEMENT_POOL
#define VITRANE_ELEMENT_POOL 1
#endif

namespace platform::ui {

namespace {

// Never destroyed: elements held by objects of static duration may go after it would.
detail::BlockPool& elementPool()
{
    alignas(detail::BlockPool) static std::byte storage[sizeof(detail::BlockPool)];
    static detail::BlockPool* const pool
        = std::construct_at(reinterpret_cast<detail::BlockPool*>(storage), sizeof(Element), 256);
    return *pool;
}

} // namespace

Element::~Element()
{
    if (token) {
        token->element = nullptr;
    }
}

ElementExtras::ElementExtras()
{
    extended = true;
}

ElementExtras::~ElementExtras() = default;

Motion& Element::ensureMotion()
{
    auto& motion = ensureExtras().motion;
    if (!motion) {
        motion = std::make_unique<Motion>();
    }
    return *motion;
}

void Element::clearMotion()
{
    if (ElementExtras* present = more()) {
        present->motion.reset();
    }
}

void* Element::operator new(std::size_t size)
{
    if (VITRANE_ELEMENT_POOL && size == sizeof(Element))
        return elementPool().allocate();
    return ::operator new(size);
}

void Element::operator delete(void* block, std::size_t size) noexcept
{
    if (VITRANE_ELEMENT_POOL && size == sizeof(Element))
        elementPool().release(block);
    else
        ::operator delete(block, size);
}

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

struct FlatChild {
    View view;
    ViewId id;
    bool forEachItem = false;
};

// The explicit identity a description carries through its id modifiers (the outermost wins).
ViewId explicitId(const View& view)
{
    const ViewNode* node = &view.node();
    while (node->kind == ViewKind::modified) {
        const auto& m = node->as<ModifiedPayload>();
        if (auto id = m.modifier.as<IdModifier>()) {
            return id->id;
        }
        node = &m.content.node();
    }
    return {};
}

bool leadsToGroup(const View& view)
{
    const ViewNode* node = &view.node();
    while (node->kind == ViewKind::modified) {
        node = &node->as<ModifiedPayload>().content.node();
    }
    return node->kind == ViewKind::group;
}

// Groups and for-each join the enclosing container; modifiers on a group apply to each of its children.
void flatten(const View& view, const ViewId& id, std::vector<FlatChild>& out)
{
    const ViewNode& node = view.node();
    if (node.kind == ViewKind::group) {
        const auto& g = node.as<GroupPayload>();
        for (std::size_t i = 0; i < g.children.size(); ++i) {
            ViewId childId = g.forEach && i < g.ids.size() ? g.ids[i] : ViewId{};
            flatten(g.children[i], childId, out);
        }
        return;
    }
    if (node.kind == ViewKind::modified && leadsToGroup(view)) {
        const auto& m = node.as<ModifiedPayload>();
        std::vector<FlatChild> inner;
        flatten(m.content, {}, inner);
        for (auto& child : inner) {
            out.push_back({child.view.modifier(m.modifier), child.id, child.forEachItem});
        }
        return;
    }
    out.push_back({view, id.isEmpty() ? explicitId(view) : id, !id.isEmpty()});
}

std::vector<FlatChild> flattened(const std::vector<View>& views, const std::vector<ViewId>* ids = nullptr)
{
    std::vector<FlatChild> out;
    out.reserve(views.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
        flatten(views[i], ids && i < ids->size() ? (*ids)[i] : ViewId{}, out);
    }
    return out;
}

// The entries of a lazy container: groups and for-each join it as in any
// container, and so do sections, whose header and footer become entries of
// their own (so that they can be pinned).
void flattenLazy(const std::vector<View>& views, std::vector<LazyItem>& out)
{
    std::vector<FlatChild> flat = flattened(views);
    out.reserve(out.size() + flat.size());
    int sections = 0;
    for (auto& child : flat) {
        const ViewNode& node = child.view.node();
        if (node.kind != ViewKind::section) {
            out.push_back({std::move(child.view), std::move(child.id), child.forEachItem, LazyItem::Role::plain, -1});
            continue;
        }
        const auto& section = node.as<SectionPayload>();
        int index = sections++;
        if (section.header.node().kind != ViewKind::empty) {
            out.push_back({section.header, explicitId(section.header), false, LazyItem::Role::header, index});
        }
        for (auto& content : flattened(section.content)) {
            out.push_back(
                {std::move(content.view), std::move(content.id), content.forEachItem, LazyItem::Role::plain, index});
        }
        if (section.footer.node().kind != ViewKind::empty) {
            out.push_back({section.footer, explicitId(section.footer), false, LazyItem::Role::footer, index});
        }
    }
}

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

// The environment value a modifier writes for its content, if any. (Asked kind by kind rather
// than through a generic visitor: clang 16 leaves out the virtual members of the values' shared
// blocks when they are first needed inside `std::visit`'s constant-evaluated dispatch table.)
std::optional<std::pair<KeyInfo, ErasedValue>> environmentWrite(const Modifier& modifier, const EnvironmentValues& env)
{
    if (const auto* m = modifier.as<EnvironmentModifier>())
        return std::pair{m->key, m->value};
    if (const auto* m = modifier.as<FontModifier>())
        return std::pair{keyInfo<FontKey>(), ErasedValue::make<Font>(m->font.value_or(FontKey::defaultValue()))};
    if (const auto* m = modifier.as<ForegroundStyleModifier>())
        return std::pair{keyInfo<ForegroundStyleKey>(), ErasedValue::make<std::optional<Paint>>(m->paint)};
    if (const auto* m = modifier.as<DisabledModifier>()) {
        if (!m->disabled || env.get<DisabledKey>())
            return std::nullopt;
        return std::pair{keyInfo<DisabledKey>(), ErasedValue::make<bool>(true)};
    }
    if (const auto* m = modifier.as<LineLimitModifier>())
        return std::pair{keyInfo<LineLimitKey>(), ErasedValue::make<std::optional<int>>(m->limit)};
    if (const auto* m = modifier.as<MultilineTextAlignmentModifier>())
        return std::pair{keyInfo<MultilineTextAlignmentKey>(), ErasedValue::make<TextAlignment>(m->alignment)};
    if (const auto* m = modifier.as<LineSpacingModifier>())
        return std::pair{keyInfo<LineSpacingKey>(), ErasedValue::make<double>(m->spacing)};
    if (const auto* m = modifier.as<MinimumScaleFactorModifier>())
        return std::pair{keyInfo<MinimumScaleFactorKey>(), ErasedValue::make<double>(m->factor)};
    if (const auto* m = modifier.as<DynamicTypeSizeModifier>()) {
        auto category = std::clamp(env.get<SizeCategoryKey>(), m->minimum, m->maximum);
        return std::pair{keyInfo<SizeCategoryKey>(), ErasedValue::make<ContentSizeCategory>(category)};
    }
    if (const auto* m = modifier.as<TruncationModeModifier>())
        return std::pair{keyInfo<TruncationModeKey>(), ErasedValue::make<TruncationMode>(m->mode)};
    return std::nullopt;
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
    element->node = node;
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
            element->token = std::make_shared<detail::ElementToken>(detail::ElementToken{element.get(), this});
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

void Reconciler::buildContent(
    Element& element, bool fresh, const EnvironmentValues& environment, const ViewNode* previousInSameEnvironment)
{
    const ViewNode& node = *element.node;
    auto single = [&](std::size_t index, const View& view, const EnvironmentValues& env) {
        if (element.children.size() <= index) {
            element.children.resize(index + 1);
        }
        element.children[index] = build(view, &element, std::move(element.children[index]), env, {}, element.shown);
    };
    auto truncate = [&](std::size_t count) {
        while (element.children.size() > count) {
            auto child = std::move(element.children.back());
            element.children.pop_back();
            remove(&element, std::move(child));
        }
    };

    switch (node.kind) {
    case ViewKind::stack: {
        const auto& stack = node.as<StackPayload>();
        if (stack.lazy && stack.axis != StackAxis::depth) {
            reconcileLazy(element, stack.children, environment);
        } else {
            reconcileChildren(element, stack.children, nullptr, environment);
        }
        break;
    }
    case ViewKind::grid:
        reconcileLazy(element, node.as<GridPayload>().children, environment);
        break;
    case ViewKind::viewThatFits:
        reconcileChildren(element, node.as<ViewThatFitsPayload>().children, nullptr, environment);
        break;
    case ViewKind::customLayout:
        reconcileChildren(element, node.as<CustomLayoutPayload>().children, nullptr, environment);
        break;
    case ViewKind::group: {
        const auto& g = node.as<GroupPayload>();
        reconcileChildren(element, g.children, g.forEach ? &g.ids : nullptr, environment);
        break;
    }
    case ViewKind::section: {
        // Header and footer first so that content changes do not move them.
        const auto& s = node.as<SectionPayload>();
        std::vector<std::unique_ptr<Element>> content;
        for (std::size_t i = 2; i < element.children.size(); ++i) {
            content.push_back(std::move(element.children[i]));
        }
        element.children.resize(std::min<std::size_t>(element.children.size(), 2));
        single(0, s.header, environment);
        single(1, s.footer, environment);
        std::vector<std::unique_ptr<Element>> head = std::move(element.children);
        element.children = std::move(content);
        reconcileChildren(element, s.content, nullptr, environment);
        for (auto& c : element.children) {
            head.push_back(std::move(c));
        }
        element.children = std::move(head);
        break;
    }
    case ViewKind::scrollView:
        single(0, node.as<ScrollViewPayload>().content, environment);
        truncate(1);
        break;
    case ViewKind::anyView:
        single(0, node.as<AnyViewPayload>().content, environment);
        truncate(1);
        break;
    case ViewKind::geometryReader:
        // The content depends on the space given: built during layout.
        if (element.hooks) {
            element.hooks->geometry.reset();
        }
        layoutChanged_ = true;
        for (auto& child : element.children) {
            setShown(*child, element.shown);
        }
        break;
    case ViewKind::modified: {
        const auto& m = node.as<ModifiedPayload>();
        auto write = environmentWrite(m.modifier, environment);
        // An equal value written over the same environment keeps the children's environment
        // as it was, so unchanged components below can be kept as they are.
        bool keep = false;
        if (!fresh && previousInSameEnvironment && previousInSameEnvironment->kind == ViewKind::modified) {
            auto before = environmentWrite(previousInSameEnvironment->as<ModifiedPayload>().modifier, environment);
            keep = before.has_value() == write.has_value()
                && (!write || (before->first == write->first && before->second == write->second));
        }
        // The content's element keeps the environment handed down last.
        if (keep && !element.children.empty() && element.children[0]) {
            const EnvironmentValues kept = element.children[0]->environment;
            single(0, m.content, kept);
        } else {
            single(0, m.content, write ? environment.with(write->first, write->second) : environment);
        }
        if (const auto* presentation = m.modifier.as<PresentationModifier>()) {
            buildPresentation(element, *presentation, environment);
            break;
        }
        auto secondary = m.modifier.secondaryViews();
        for (std::size_t i = 0; i < secondary.size(); ++i) {
            single(1 + i, secondary[i].second, environment);
        }
        truncate(1 + secondary.size());
        break;
    }
    case ViewKind::text:
        // The same runs and font in the same environment lay out the same.
        if (!previousInSameEnvironment || previousInSameEnvironment->kind != ViewKind::text
            || previousInSameEnvironment->as<TextPayload>() != node.as<TextPayload>()) {
            element.resetTextLayout();
        }
        break;
    case ViewKind::image:
        element.resetImage();
        element.imagePending = false;
        break;
    default:
        truncate(0);
        break;
    }
}

void Reconciler::reconcileChildren(
    Element& element, const std::vector<View>& views, const std::vector<ViewId>* ids, const EnvironmentValues& env)
{
    std::vector<FlatChild> children = flattened(views, ids);
    std::vector<std::unique_ptr<Element>> old = std::move(element.children);
    element.children.clear();
    element.children.reserve(children.size());

    std::unordered_map<ViewId, std::size_t> byId;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (old[i] && !old[i]->id().isEmpty()) {
            byId.emplace(old[i]->id(), i);
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        std::unique_ptr<Element> match;
        if (!children[i].id.isEmpty()) {
            auto it = byId.find(children[i].id);
            if (it != byId.end() && old[it->second]) {
                match = std::move(old[it->second]);
            }
        } else if (i < old.size() && old[i] && old[i]->id().isEmpty()) {
            match = std::move(old[i]);
        }
        // A view-that-fits shows only the child it chose; layout chooses again.
        bool shown = element.shown && (element.kind() != ViewKind::viewThatFits || element.selection() == int(i));
        element.children.push_back(build(children[i].view, &element, std::move(match), env, children[i].id, shown));
        element.children.back()->forEachItem = children[i].forEachItem;
    }
    for (auto& leftover : old) {
        if (leftover) {
            remove(&element, std::move(leftover));
        }
    }
}

void Reconciler::reconcileLazy(Element& element, const std::vector<View>& views, const EnvironmentValues& env)
{
    LazyState& state = element.ensureLazy();
    std::vector<LazyItem> items;
    flattenLazy(views, items);
    layoutChanged_ = true; // entries may have come, gone or moved

    // Measured lengths stay with their entries: by id, else by position.
    std::vector<double> lengths(items.size(), std::numeric_limits<double>::quiet_NaN());
    bool samePlaces = items.size() == state.items.size();
    for (std::size_t i = 0; samePlaces && i < items.size(); ++i) {
        samePlaces = items[i].id == state.items[i].id;
    }
    if (samePlaces) {
        lengths = state.lengths;
    } else {
        std::unordered_map<ViewId, double> byId;
        for (std::size_t i = 0; i < state.items.size(); ++i) {
            if (!state.items[i].id.isEmpty()) {
                byId.emplace(state.items[i].id, state.lengths[i]);
            }
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!items[i].id.isEmpty()) {
                if (auto it = byId.find(items[i].id); it != byId.end()) {
                    lengths[i] = it->second;
                }
            } else if (i < state.items.size() && state.items[i].id.isEmpty()) {
                lengths[i] = state.lengths[i];
            }
        }
    }

    // The built entries that are still there are rebuilt from their new descriptions; the others go.
    std::unordered_map<ViewId, std::size_t> builtById;
    for (std::size_t k = 0; k < state.built.size(); ++k) {
        const ViewId& id = state.items[state.built[k]].id;
        if (!id.isEmpty()) {
            builtById.emplace(id, k);
        }
    }
    std::vector<std::unique_ptr<Element>> old = std::move(element.children);
    std::vector<std::size_t> oldIndex = std::move(state.built);
    element.children.clear();
    state.built.clear();
    std::vector<std::pair<std::size_t, std::unique_ptr<Element>>> kept;
    if (!builtById.empty()) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].id.isEmpty()) {
                continue;
            }
            if (auto it = builtById.find(items[i].id); it != builtById.end() && old[it->second]) {
                kept.emplace_back(i, std::move(old[it->second]));
            }
        }
    }
    for (std::size_t k = 0; k < old.size(); ++k) {
        std::size_t i = oldIndex[k];
        if (old[k] && old[k]->id().isEmpty() && i < items.size() && items[i].id.isEmpty()) {
            kept.emplace_back(i, std::move(old[k]));
        }
    }
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [i, child] : kept) {
        bool shown = element.shown && child->inView;
        auto rebuilt = build(items[i].view, &element, std::move(child), env, items[i].id, shown);
        rebuilt->forEachItem = items[i].forEachItem;
        element.children.push_back(std::move(rebuilt));
        state.built.push_back(i);
    }
    for (auto& leftover : old) {
        discard(std::move(leftover));
    }
    state.items = std::move(items);
    state.lengths = std::move(lengths);
}

Element& Reconciler::buildLazyItem(Element& container, std::size_t index)
{
    LazyState& state = *container.lazy();
    auto at = std::lower_bound(state.built.begin(), state.built.end(), index);
    auto position = static_cast<std::size_t>(at - state.built.begin());
    if (at != state.built.end() && *at == index) {
        return *container.children[position];
    }
    const LazyItem& item = state.items[index];
    bool wasBuilding = *building_;
    std::optional<Animation> outerAnimation
        = std::exchange(buildAnimation_, wasBuilding ? buildAnimation_ : changeAnimation(&container));
    *building_ = true;
    // Entries built as they come near the visible part are no insertions.
    bool wasSuppressed = std::exchange(suppressTransitions_, true);
    auto child = build(item.view, &container, nullptr, container.environment, item.id, false);
    suppressTransitions_ = wasSuppressed;
    *building_ = wasBuilding;
    buildAnimation_ = std::move(outerAnimation);
    child->forEachItem = item.forEachItem;
    Element& built = *child;
    state.built.insert(at, index);
    container.children.insert(container.children.begin() + static_cast<std::ptrdiff_t>(position), std::move(child));
    refreshSummaryUpwards(&container);
    return built;
}

void Reconciler::discardLazyItem(Element& container, std::size_t position)
{
    LazyState& state = *container.lazy();
    discard(std::move(container.children[position]));
    container.children.erase(container.children.begin() + static_cast<std::ptrdiff_t>(position));
    state.built.erase(state.built.begin() + static_cast<std::ptrdiff_t>(position));
    refreshSummaryUpwards(&container);
}

void Reconciler::attachModifier(Element& element, bool fresh, bool wasShown, const ViewNode* previous)
{
    const Modifier& modifier = element.node->as<ModifiedPayload>().modifier;
    if (modifier.as<AnimationModifier>()) {
        sawImplicitAnimation_ = true;
    } else if (modifier.as<MatchedGeometryModifier>() && fresh) {
        matched_.push_back(tokenFor(element));
    } else if (auto change = modifier.as<OnChangeModifier>(); change && change->action) {
        if (fresh && change->initial && element.shown) {
            lifecycle_.push_back([action = change->action, value = change->value] { action(value, value); });
        } else if (previous) {
            const auto* before = previous->as<ModifiedPayload>().modifier.as<OnChangeModifier>();
            if (before && !(before->value == change->value)) {
                lifecycle_.push_back(
                    [action = change->action, from = before->value, to = change->value] { action(from, to); });
            }
        }
    }
    if (fresh ? element.shown : wasShown != element.shown) {
        showModifier(element, element.shown);
    }
}

void Reconciler::showModifier(Element& element, bool shown)
{
    const Modifier& modifier = element.node->as<ModifiedPayload>().modifier;
    if (auto appear = modifier.as<OnAppearModifier>()) {
        if (shown && appear->action) {
            lifecycle_.push_back(appear->action);
        }
    } else if (auto disappear = modifier.as<OnDisappearModifier>()) {
        if (!shown && disappear->action) {
            lifecycle_.push_back(disappear->action);
        }
    }
}

namespace {

// Whether two chains of attachments hold the same kinds of modifiers in the same order.
bool sameKinds(const ViewNode* a, const ViewNode* b)
{
    while (a && b && isAttachment(*a) && isAttachment(*b)) {
        const auto& pa = a->as<ModifiedPayload>();
        const auto& pb = b->as<ModifiedPayload>();
        if (pa.modifier.index() != pb.modifier.index()) {
            return false;
        }
        a = &pa.content.node();
        b = &pb.content.node();
    }
    return !(a && isAttachment(*a)) && !(b && isAttachment(*b));
}

// The receiver at `index` (outermost first) of a chain of attachments.
const OnReceiveModifier* receiverAt(const ViewNode* chain, std::size_t index)
{
    const OnReceiveModifier* found = nullptr;
    std::size_t at = 0;
    forEachAttachment(chain, [&](const Modifier& modifier) {
        if (const auto* receiver = modifier.as<OnReceiveModifier>(); receiver && at++ == index) {
            found = receiver;
        }
    });
    return found;
}

} // namespace

bool Reconciler::sameAttachmentKinds(const ViewNode* held, const ViewNode* wanted)
{
    return held == wanted || sameKinds(held, wanted);
}

bool Reconciler::setAttachments(Element& element, const std::shared_ptr<const ViewNode>* attached)
{
    const ViewNode* now = attached ? attached->get() : nullptr;
    if (element.attached() == now) {
        return false;
    }
    if (now) {
        element.ensureHooks().attached = *attached;
    } else {
        element.hooks->attached.reset();
        element.hooks->attachedSubscription.cancel();
        element.hooks->attachedConnected = false;
    }
    // What the element hands up may differ.
    element.clearPreferenceCache();
    return true;
}

void Reconciler::showAttachments(Element& element, bool shown)
{
    if (!element.hooks || !element.hooks->attached) {
        return;
    }
    auto& hooks = *element.hooks;
    if (!shown) {
        hooks.attachedSubscription.cancel();
        hooks.attachedConnected = false;
        return;
    }
    if (hooks.attachedConnected) {
        return;
    }
    hooks.attachedConnected = true;
    std::vector<const OnReceiveModifier*> receivers;
    forEachAttachment(hooks.attached.get(), [&](const Modifier& modifier) {
        if (const auto* receiver = modifier.as<OnReceiveModifier>()) {
            receivers.push_back(receiver);
        }
    });
    if (receivers.empty()) {
        return;
    }
    std::weak_ptr<detail::ElementToken> token = tokenFor(element);
    // A value reaches the action of the receiver's latest description, on the main queue (at
    // once when it comes there outside an update). The sink holds no more than it must: a page
    // keeps one per node.
    auto sink = [&](std::size_t index) -> ValueSink {
        return [token, index](const std::any& value) {
            auto deliver = [token, index, value] {
                auto t = token.lock();
                Element* e = t ? t->element : nullptr;
                if (!e || !e->hooks) {
                    return;
                }
                // The description stays alive while its action runs.
                std::shared_ptr<const ViewNode> chain = e->hooks->attached;
                if (const auto* receiver = receiverAt(chain.get(), index); receiver && receiver->action) {
                    receiver->action(value);
                }
            };
            if (DispatchQueue::isMainThread()) {
                // The reconciler lives while its elements do.
                auto t = token.lock();
                if (!t || !t->element || !t->reconciler || !*t->reconciler->building_) {
                    deliver();
                    return;
                }
            }
            DispatchQueue::main().async(deliver);
        };
    };
    // Inner receivers connect first (views appear from the inside out) and are cancelled last.
    if (receivers.size() == 1) {
        if (receivers[0]->connect) {
            hooks.attachedSubscription = receivers[0]->connect(sink(0));
        }
        return;
    }
    auto all = std::make_shared<std::vector<Subscription>>();
    for (std::size_t index = receivers.size(); index-- > 0;) {
        if (receivers[index]->connect) {
            all->push_back(receivers[index]->connect(sink(index)));
        }
    }
    hooks.attachedSubscription = Subscription([all] {
        for (auto it = all->rbegin(); it != all->rend(); ++it) {
            it->cancel();
        }
    });
}

namespace {

// Whether a container shows a child while it is shown itself.
bool showsChild(const Element& container, const Element& child, std::size_t index)
{
    if (container.kind() == ViewKind::viewThatFits) {
        return container.selection() == static_cast<int>(index);
    }
    if (container.lazy()) {
        return child.inView;
    }
    return true;
}

} // namespace

void Reconciler::setShown(Element& element, bool shown)
{
    if (element.shown == shown) {
        return;
    }
    element.shown = shown;
    // Disappearing goes from the outside in, appearing from the inside out (as when built).
    bool modified = element.kind() == ViewKind::modified;
    if (!shown) {
        showAttachments(element, false);
    }
    if (modified && !shown) {
        showModifier(element, false);
    }
    for (std::size_t i = 0; i < element.children.size(); ++i) {
        if (Element* child = element.children[i].get()) {
            setShown(*child, shown && showsChild(element, *child, i));
        }
    }
    if (modified && shown) {
        showModifier(element, true);
    }
    if (shown) {
        showAttachments(element, true);
    }
}

void Reconciler::evaluate(Element& element)
{
    auto& state = *element.component;
    // Re-evaluated for a change of its own: what it builds animates as that change's transaction
    // said; otherwise as the change that rebuilds it.
    const bool ownChange = std::exchange(state.dirty, false);
    std::optional<Animation> outerAnimation = buildAnimation_;
    if (ownChange) {
        buildAnimation_ = state.changeAnimation ? std::optional<Animation>(*state.changeAnimation) : std::nullopt;
        state.changeAnimation.reset();
        noteChange(element, buildAnimation_);
    }
    ++state.evaluations;
    bool wasBuilding = *building_;
    *building_ = true;
    BodyContext context(state, element.environment, Invalidator(element.token));
    View body = element.node->as<ComponentPayload>().component->body(context);
    // New connections first, then the old ones go: a source never sees a gap.
    std::vector<Subscription> previous = std::move(state.dependencies);
    std::vector<ObjectWatch> previousWatches = std::move(state.watches);
    state.dependencies = context.takeDependencies();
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

void Reconciler::noteChange(Element& element, const std::optional<Animation>& animation)
{
    const auto index = static_cast<std::int32_t>(changes_.size());
    changes_.push_back(animation);
    passAnimated_ = passAnimated_ || animation.has_value();
    auto marked = [this](Element& e) -> Element& {
        if (e.changePass != pass_) {
            e.changePass = pass_;
            e.ownChange = e.innerChange = -1;
        }
        return e;
    };
    marked(element).ownChange = index;
    for (Element* e = element.parent; e; e = e->parent) {
        auto& inner = marked(*e).innerChange;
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
        if (e->changePass != pass_) {
            continue;
        }
        if (const auto* own = at(e->ownChange)) {
            return *own;
        }
        if (!inner) {
            inner = at(e->innerChange);
        }
    }
    return inner ? *inner : std::nullopt;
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
        element.component->changeAnimation = *transaction ? std::make_unique<Animation>(**transaction) : nullptr;
    }
    if (element.component->dirty) {
        return;
    }
    element.component->dirty = true;
    dirty_.push_back(element.token);
    if (requestUpdate_) {
        requestUpdate_();
    }
}

std::weak_ptr<detail::ElementToken> Reconciler::tokenFor(Element& element)
{
    if (!element.token) {
        element.token = std::make_shared<detail::ElementToken>(detail::ElementToken{&element, this});
    }
    return element.token;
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
    auto& hooks = reader.ensureHooks();
    if (hooks.geometry && *hooks.geometry == proxy && !reader.children.empty()) {
        return false;
    }
    hooks.geometry = std::make_unique<GeometryProxy>(proxy);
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

void Reconciler::runLifecycleEvents()
{
    requireMainThread("the view tree");
    // Actions may change state or even add more events; run until none are left.
    while (!lifecycle_.empty()) {
        auto events = std::exchange(lifecycle_, {});
        for (auto& event : events) {
            event();
        }
    }
}

void Reconciler::discard(std::unique_ptr<Element> element)
{
    if (!element) {
        return;
    }
    collectDisappear(*element);
}

void Reconciler::collectDisappear(Element& element)
{
    // Only what is on show disappears.
    if (!element.shown) {
        return;
    }
    if (auto disappear = element.modifierAs<OnDisappearModifier>(); disappear && disappear->action) {
        lifecycle_.push_back(disappear->action);
    }
    for (auto& child : element.children) {
        if (child) {
            collectDisappear(*child);
        }
    }
    for (auto& child : element.departing()) {
        collectDisappear(*child);
    }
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
        for (const void* key : child->subtreePreferenceKeys()) {
            if (!keys.contains(key)) {
                keys.push_back(key);
            }
        }
    }
    bool changed = readers != element.subtreeHasReaders || sensitive != element.subtreePlacementSensitive
        || keys.size() != element.subtreePreferenceKeys().size()
        || !std::is_permutation(keys.begin(), keys.end(), element.subtreePreferenceKeys().begin());
    element.subtreeHasReaders = readers;
    element.subtreePlacementSensitive = sensitive;
    element.setSubtreePreferenceKeys(std::move(keys));
    return changed;
}

void Reconciler::refreshSummaryUpwards(Element* element)
{
    // Ancestors were current before this subtree changed: stop where nothing changes.
    for (Element* e = element; e && refreshSummary(*e); e = e->parent) { }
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

void Reconciler::beginPass(double now)
{
    ++pass_;
    now_ = now;
    changes_.clear();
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

void Reconciler::buildPresentation(
    Element& element, const PresentationModifier& presentation, const EnvironmentValues& environment)
{
    bool presented = presentation.isPresented && presentation.isPresented();
    // A binding to a model that changes elsewhere brings the presentation up to date: the
    // nearest view with a body around it is evaluated again.
    if (element.hooks) {
        element.hooks->bindingChanges.reset();
    }
    if (presentation.changes) {
        Element* owner = element.parent;
        while (owner && !owner->component) {
            owner = owner->parent;
        }
        if (owner) {
            element.ensureHooks().bindingChanges
                = std::make_unique<Subscription>(presentation.changes(Invalidator(tokenFor(*owner))));
        }
    }
    if (!presented) {
        if (element.children.size() > 1) {
            auto surface = std::move(element.children[1]);
            element.children.resize(1);
            remove(&element, std::move(surface));
            if (presentation.onDismiss) {
                lifecycle_.push_back(presentation.onDismiss);
            }
        }
        return;
    }
    // Inside, dismissing closes this presentation.
    EnvironmentValues inside
        = environment.with<DismissKey>(DismissAction{presentation.dismiss}).with<IsPresentedKey>(true);
    bool fresh = element.children.size() < 2 || !element.children[1];
    if (element.children.size() < 2) {
        element.children.resize(2);
    }
    element.children[1] = build(presentation.content ? presentation.content() : View(), &element,
        std::move(element.children[1]), inside, {}, element.shown);
    element.children[1]->presentedSurface = true;
    if (fresh) {
        // Presented (again) now: on top of everything presented before.
        std::erase_if(presented_, [&](const std::weak_ptr<detail::ElementToken>& weak) {
            auto token = weak.lock();
            return !token || token->element == &element;
        });
        presented_.push_back(tokenFor(element));
    }
}

Element* Reconciler::presentedSurface(Element& presenter)
{
    return presenter.modifierAs<PresentationModifier>() && presenter.children.size() > 1 ? presenter.children[1].get()
                                                                                         : nullptr;
}

std::vector<Element*> Reconciler::presentations()
{
    std::vector<Element*> live;
    std::erase_if(presented_, [&](const std::weak_ptr<detail::ElementToken>& weak) {
        auto token = weak.lock();
        Element* e = token ? token->element : nullptr;
        if (!e || !e->modifierAs<PresentationModifier>()) {
            return true;
        }
        bool leaving = std::any_of(
            e->departing().begin(), e->departing().end(), [](const auto& d) { return d->presentedSurface; });
        if (!presentedSurface(*e) && !leaving) {
            return true;
        }
        live.push_back(e);
        return false;
    });
    return live;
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
