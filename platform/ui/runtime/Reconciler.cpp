#include "platform/ui/runtime/Reconciler.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::ui {

Element::~Element()
{
    if (token) {
        token->element = nullptr;
    }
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
        return old.as<ModifiedPayload>().modifier.value().index()
            == node.as<ModifiedPayload>().modifier.value().index();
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

// The environment value a modifier writes for its content, if any.
std::optional<std::pair<KeyInfo, ErasedValue>> environmentWrite(const Modifier& modifier, const EnvironmentValues& env)
{
    using R = std::optional<std::pair<KeyInfo, ErasedValue>>;
    return std::visit(
        [&](const auto& m) -> R {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, EnvironmentModifier>) {
                return std::pair{m.key, m.value};
            } else if constexpr (std::is_same_v<M, FontModifier>) {
                return std::pair{keyInfo<FontKey>(), ErasedValue::make<Font>(m.font.value_or(FontKey::defaultValue()))};
            } else if constexpr (std::is_same_v<M, ForegroundStyleModifier>) {
                return std::pair{keyInfo<ForegroundStyleKey>(), ErasedValue::make<std::optional<Paint>>(m.paint)};
            } else if constexpr (std::is_same_v<M, DisabledModifier>) {
                if (!m.disabled || env.get<DisabledKey>()) {
                    return std::nullopt;
                }
                return std::pair{keyInfo<DisabledKey>(), ErasedValue::make<bool>(true)};
            } else if constexpr (std::is_same_v<M, LineLimitModifier>) {
                return std::pair{keyInfo<LineLimitKey>(), ErasedValue::make<std::optional<int>>(m.limit)};
            } else if constexpr (std::is_same_v<M, MultilineTextAlignmentModifier>) {
                return std::pair{keyInfo<MultilineTextAlignmentKey>(), ErasedValue::make<TextAlignment>(m.alignment)};
            } else if constexpr (std::is_same_v<M, LineSpacingModifier>) {
                return std::pair{keyInfo<LineSpacingKey>(), ErasedValue::make<double>(m.spacing)};
            } else if constexpr (std::is_same_v<M, MinimumScaleFactorModifier>) {
                return std::pair{keyInfo<MinimumScaleFactorKey>(), ErasedValue::make<double>(m.factor)};
            } else if constexpr (std::is_same_v<M, TruncationModeModifier>) {
                return std::pair{keyInfo<TruncationModeKey>(), ErasedValue::make<TruncationMode>(m.mode)};
            } else {
                return std::nullopt;
            }
        },
        modifier.value());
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
    *building_ = true;
    root_ = build(root, nullptr, std::move(root_), environment, {}, true);
    *building_ = false;
}

std::unique_ptr<Element> Reconciler::build(const View& view, Element* parent, std::unique_ptr<Element> old,
    const EnvironmentValues& environment, const ViewId& id, bool shown)
{
    const auto& node = view.nodePointer();
    if (old && old->node == node && old->environment.isSame(environment) && old->id == id) {
        // The very same description in the very same environment: nothing below can differ.
        old->parent = parent;
        setShown(*old, shown);
        return old;
    }
    if (old && !compatible(*old, *node)) {
        discard(std::move(old));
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
    element->id = id;
    element->clearLayout();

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
        return element;
    }
    element->shown = shown;
    buildContent(*element, fresh, environment, sameEnvironment ? previous.get() : nullptr);
    if (node->kind == ViewKind::modified) {
        attachModifier(*element, fresh, wasShown);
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
            discard(std::move(element.children.back()));
            element.children.pop_back();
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
        element.geometry.reset();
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
        if (!keep) {
            element.childEnvironment = write ? environment.with(write->first, write->second) : environment;
        }
        single(0, m.content, element.childEnvironment);
        auto secondary = m.modifier.secondaryViews();
        for (std::size_t i = 0; i < secondary.size(); ++i) {
            single(1 + i, secondary[i].second, environment);
        }
        truncate(1 + secondary.size());
        break;
    }
    case ViewKind::text:
        element.textLayout.reset();
        break;
    case ViewKind::image:
        element.image.reset();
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
        if (old[i] && !old[i]->id.isEmpty()) {
            byId.emplace(old[i]->id, i);
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        std::unique_ptr<Element> match;
        if (!children[i].id.isEmpty()) {
            auto it = byId.find(children[i].id);
            if (it != byId.end() && old[it->second]) {
                match = std::move(old[it->second]);
            }
        } else if (i < old.size() && old[i] && old[i]->id.isEmpty()) {
            match = std::move(old[i]);
        }
        // A view-that-fits shows only the child it chose; layout chooses again.
        bool shown = element.shown && (element.kind() != ViewKind::viewThatFits || element.selection == int(i));
        element.children.push_back(build(children[i].view, &element, std::move(match), env, children[i].id, shown));
        element.children.back()->forEachItem = children[i].forEachItem;
    }
    for (auto& leftover : old) {
        if (leftover) {
            discard(std::move(leftover));
        }
    }
}

void Reconciler::reconcileLazy(Element& element, const std::vector<View>& views, const EnvironmentValues& env)
{
    if (!element.lazy) {
        element.lazy = std::make_unique<LazyState>();
    }
    LazyState& state = *element.lazy;
    std::vector<LazyItem> items;
    flattenLazy(views, items);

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
        if (old[k] && old[k]->id.isEmpty() && i < items.size() && items[i].id.isEmpty()) {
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
    LazyState& state = *container.lazy;
    auto at = std::lower_bound(state.built.begin(), state.built.end(), index);
    auto position = static_cast<std::size_t>(at - state.built.begin());
    if (at != state.built.end() && *at == index) {
        return *container.children[position];
    }
    const LazyItem& item = state.items[index];
    bool wasBuilding = *building_;
    *building_ = true;
    auto child = build(item.view, &container, nullptr, container.environment, item.id, false);
    *building_ = wasBuilding;
    child->forEachItem = item.forEachItem;
    Element& built = *child;
    state.built.insert(at, index);
    container.children.insert(container.children.begin() + static_cast<std::ptrdiff_t>(position), std::move(child));
    return built;
}

void Reconciler::discardLazyItem(Element& container, std::size_t position)
{
    LazyState& state = *container.lazy;
    discard(std::move(container.children[position]));
    container.children.erase(container.children.begin() + static_cast<std::ptrdiff_t>(position));
    state.built.erase(state.built.begin() + static_cast<std::ptrdiff_t>(position));
}

void Reconciler::attachModifier(Element& element, bool fresh, bool wasShown)
{
    const Modifier& modifier = element.node->as<ModifiedPayload>().modifier;
    if (auto receive = modifier.as<OnReceiveModifier>()) {
        // A new action reaches the connection that is there.
        if (element.receiveAction) {
            *element.receiveAction = receive->action;
        } else {
            element.receiveAction = std::make_shared<std::function<void(const std::any&)>>(receive->action);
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
    } else if (modifier.as<OnReceiveModifier>()) {
        if (shown) {
            connectReceive(element);
        } else {
            element.receiveSubscription.cancel();
            element.receiveConnected = false;
        }
    }
}

void Reconciler::connectReceive(Element& element)
{
    const auto* receive = element.modifierAs<OnReceiveModifier>();
    if (element.receiveConnected || !receive || !receive->connect) {
        return;
    }
    element.receiveConnected = true;
    std::weak_ptr<std::function<void(const std::any&)>> action = element.receiveAction;
    std::weak_ptr<bool> building = building_;
    element.receiveSubscription = receive->connect([action, building](const std::any& value) {
        auto deliver = [action, value] {
            if (auto a = action.lock(); a && *a) {
                (*a)(value);
            }
        };
        auto b = building.lock();
        if (DispatchQueue::isMainThread() && b && !*b) {
            deliver();
        } else {
            DispatchQueue::main().async(deliver);
        }
    });
}

namespace {

// Whether a container shows a child while it is shown itself.
bool showsChild(const Element& container, const Element& child, std::size_t index)
{
    if (container.kind() == ViewKind::viewThatFits) {
        return container.selection == static_cast<int>(index);
    }
    if (container.lazy) {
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
}

void Reconciler::evaluate(Element& element)
{
    auto& state = *element.component;
    state.dirty = false;
    ++state.evaluations;
    bool wasBuilding = *building_;
    *building_ = true;
    BodyContext context(state, element.environment, Invalidator(element.token));
    View body = element.node->as<ComponentPayload>().component->body(context);
    // New connections first, then the old ones go: a source never sees a gap.
    std::vector<Subscription> previous = std::move(state.dependencies);
    state.dependencies = context.takeDependencies();
    previous.clear();
    if (element.children.empty()) {
        element.children.resize(1);
    }
    element.children[0] = build(body, &element, std::move(element.children[0]), element.environment, {}, element.shown);
    while (element.children.size() > 1) {
        discard(std::move(element.children.back()));
        element.children.pop_back();
    }
    *building_ = wasBuilding;
}

void Reconciler::invalidate(Element& element)
{
    requireMainThread("the view tree");
    if (!element.component || element.component->dirty) {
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
        *building_ = true;
        evaluate(element);
        *building_ = false;
        invalidateLayoutUpwards(&element);
        any = true;
    }
    return any;
}

bool Reconciler::buildGeometryContent(Element& reader, const GeometryProxy& proxy)
{
    requireMainThread("the view tree");
    if (reader.geometry && *reader.geometry == proxy && !reader.children.empty()) {
        return false;
    }
    reader.geometry = proxy;
    const auto& content = reader.node->as<GeometryReaderPayload>().content;
    View view = content ? content(proxy) : View();
    bool wasBuilding = *building_;
    *building_ = true;
    if (reader.children.empty()) {
        reader.children.resize(1);
    }
    reader.children[0] = build(view, &reader, std::move(reader.children[0]), reader.environment, {}, reader.shown);
    *building_ = wasBuilding;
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
}

void Reconciler::invalidateLayoutUpwards(Element* element)
{
    for (Element* e = element; e; e = e->parent) {
        e->clearLayout();
    }
}

} // namespace platform::ui
