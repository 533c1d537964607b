// Preferences handed up the tree: each view's value for a key from its own writers and its
// children's, and the readers of preferences and scroll offsets told when theirs change.

#include <algorithm>

#include "platform/ui/host/ViewHost.h"
#include "platform/ui/host/ViewHostImpl.h"

namespace platform::ui {

void ViewHost::Impl::reducePreferences()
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

Element* ViewHost::Impl::innerScrollView(Element& e)
{
    Element* inner = &e;
    while (inner && inner->kind() != ViewKind::scrollView && !inner->children.empty()
        && (inner->kind() == ViewKind::modified || inner->kind() == ViewKind::component
            || inner->kind() == ViewKind::anyView)) {
        inner = inner->children[0].get();
    }
    return inner && inner->kind() == ViewKind::scrollView ? inner : nullptr;
}

void ViewHost::Impl::visitReaders(Element& e)
{
    if (auto reader = e.modifierAs<ScrollOffsetChangeModifier>()) {
        if (Element* scroll = innerScrollView(e)) {
            ErasedValue offset = ErasedValue::make<Point>(scroll->scroll().contentOffset);
            auto& last = e.ensureHooks().ensureReaders().lastPreference;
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
        auto& last = e.ensureHooks().ensureReaders().lastPreference;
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

ErasedValue ViewHost::Impl::preferenceValue(Element& e, const PreferenceOps& ops)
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

ErasedValue ViewHost::Impl::combinedPreference(Element& e, const PreferenceOps& ops)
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

bool ViewHost::Impl::heldInside(Element& e, const PreferenceOps& ops)
{
    if (auto p = e.modifierAs<PreferenceModifier>(); p && p->ops.key == ops.key) {
        return true;
    }
    return std::any_of(e.children.begin(), e.children.end(),
        [&](const auto& child) { return child && hasPreference(*child, ops); });
}

ErasedValue ViewHost::Impl::ownPreference(Element& e, const PreferenceOps& ops)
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

Element* ViewHost::Impl::selected(Element& e)
{
    return e.selection() >= 0 && static_cast<std::size_t>(e.selection()) < e.children.size()
        ? e.children[static_cast<std::size_t>(e.selection())].get()
        : nullptr;
}

} // namespace platform::ui
