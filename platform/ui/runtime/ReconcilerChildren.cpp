// What an element's description holds below it: children matched to the elements built before
// (explicit ids, else position and kind), the entries of lazy containers, and a modifier's content
// in the environment the modifier writes.

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <unordered_map>

#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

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

} // namespace

void Reconciler::buildContent(
    Element& element, bool fresh, const EnvironmentValues& environment, const ViewNode* previousInSameEnvironment)
{
    const ViewNode& node = *element.node;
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
        const auto& group = node.as<GroupPayload>();
        reconcileChildren(element, group.children, group.forEach ? &group.ids : nullptr, environment);
        break;
    }
    case ViewKind::section:
        buildSection(element, node.as<SectionPayload>(), environment);
        break;
    case ViewKind::scrollView:
        buildChild(element, 0, node.as<ScrollViewPayload>().content, environment);
        removeChildrenFrom(element, 1);
        break;
    case ViewKind::anyView:
        buildChild(element, 0, node.as<AnyViewPayload>().content, environment);
        removeChildrenFrom(element, 1);
        break;
    case ViewKind::geometryReader:
        // The content depends on the space given: built during layout.
        if (element.hooks && element.hooks->readers) {
            element.hooks->readers->geometry.reset();
        }
        layoutChanged_ = true;
        for (auto& child : element.children) {
            setShown(*child, element.shown);
        }
        break;
    case ViewKind::modified:
        buildModifiedContent(element, fresh, environment, previousInSameEnvironment);
        break;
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
        removeChildrenFrom(element, 0);
        break;
    }
}

void Reconciler::buildChild(Element& element, std::size_t index, const View& view, const EnvironmentValues& environment)
{
    if (element.children.size() <= index) {
        element.children.resize(index + 1);
    }
    element.children[index] = build(view, &element, std::move(element.children[index]), environment, {}, element.shown);
}

void Reconciler::removeChildrenFrom(Element& element, std::size_t count)
{
    while (element.children.size() > count) {
        auto child = std::move(element.children.back());
        element.children.pop_back();
        remove(&element, std::move(child));
    }
}

void Reconciler::buildSection(Element& element, const SectionPayload& section, const EnvironmentValues& environment)
{
    // Header and footer first so that content changes do not move them.
    OwnedList<Element> content;
    for (std::size_t i = 2; i < element.children.size(); ++i) {
        content.push_back(std::move(element.children[i]));
    }
    element.children.resize(std::min<std::size_t>(element.children.size(), 2));
    buildChild(element, 0, section.header, environment);
    buildChild(element, 1, section.footer, environment);
    OwnedList<Element> head = std::move(element.children);
    element.children = std::move(content);
    reconcileChildren(element, section.content, nullptr, environment);
    for (auto& child : element.children) {
        head.push_back(std::move(child));
    }
    element.children = std::move(head);
}

void Reconciler::buildModifiedContent(
    Element& element, bool fresh, const EnvironmentValues& environment, const ViewNode* previousInSameEnvironment)
{
    const auto& modified = element.node->as<ModifiedPayload>();
    auto write = environmentWrite(modified.modifier, environment);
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
        buildChild(element, 0, modified.content, kept);
    } else {
        buildChild(element, 0, modified.content, write ? environment.with(write->first, write->second) : environment);
    }
    if (const auto* presentation = modified.modifier.as<PresentationModifier>()) {
        buildPresentation(element, *presentation, environment);
        return;
    }
    auto secondary = modified.modifier.secondaryViews();
    for (std::size_t i = 0; i < secondary.size(); ++i) {
        buildChild(element, 1 + i, secondary[i].second, environment);
    }
    removeChildrenFrom(element, 1 + secondary.size());
}

void Reconciler::reconcileChildren(
    Element& element, const std::vector<View>& views, const std::vector<ViewId>* ids, const EnvironmentValues& env)
{
    std::vector<FlatChild> children = flattened(views, ids);
    OwnedList<Element> old = std::move(element.children);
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
    OwnedList<Element> old = std::move(element.children);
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

} // namespace platform::ui
