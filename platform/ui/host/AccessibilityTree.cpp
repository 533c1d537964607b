#include "platform/ui/host/AccessibilityTree.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "platform/ui/host/AccessibilityExport.h"
#include "platform/ui/runtime/Element.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

namespace {

void describe(const AccessibilityNode& node, int depth, std::string& out)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += toString(node.role);
    if (!node.label.empty()) {
        out += " \"" + node.label + "\"";
    }
    if (!node.value.empty()) {
        out += " value \"" + node.value + "\"";
    }
    if (!node.hint.empty()) {
        out += " hint \"" + node.hint + "\"";
    }
    if (!node.traits.empty()) {
        out += " [";
        for (std::size_t i = 0; i < node.traits.size(); ++i) {
            out += (i ? " " : "") + node.traits[i];
        }
        out += "]";
    }
    if (!node.identifier.empty()) {
        out += " #" + node.identifier;
    }
    if (!node.actions.empty()) {
        out += " actions(";
        for (std::size_t i = 0; i < node.actions.size(); ++i) {
            if (i)
                out += ' ';
            out += toString(node.actions[i].kind);
        }
        out += ")";
    }
    out += '\n';
    for (const auto& child : node.children) {
        describe(child, depth + 1, out);
    }
}

// What the accessibility modifiers around one view say, the outermost winning.
struct Attributes {
    std::optional<std::string> label, value, hint, identifier;
    std::optional<AccessibilityRole> role;
    std::optional<AccessibilityChildBehavior> element;
    std::optional<double> sortPriority;
    std::vector<std::string> added, removed;
    std::vector<AccessibilityAction> actions;
    bool hidden = false;

    void take(const AccessibilityModifier& m)
    {
        using A = AccessibilityModifier::Attribute;
        auto once = [](auto& slot, auto value) {
            if (!slot) {
                slot = std::move(value);
            }
        };
        auto words = [](const std::string& text, std::vector<std::string>& into) {
            std::string word;
            for (char c : text + " ") {
                if (c == ' ' || c == ',') {
                    if (!word.empty()) {
                        into.push_back(word);
                    }
                    word.clear();
                } else {
                    word += c;
                }
            }
        };
        switch (m.attribute) {
        case A::label:
            once(label, m.text);
            break;
        case A::value:
            once(value, m.text);
            break;
        case A::hint:
            once(hint, m.text);
            break;
        case A::identifier:
            once(identifier, m.text);
            break;
        case A::role:
            once(role, m.role);
            break;
        case A::element:
            once(element, m.children);
            break;
        case A::sortPriority:
            once(sortPriority, m.number);
            break;
        case A::addTraits:
            words(m.text, added);
            break;
        case A::removeTraits:
            words(m.text, removed);
            break;
        case A::hidden:
            hidden = hidden || m.flag;
            break;
        case A::action:
            // One action of a kind per element: the outermost.
            if (m.action && std::none_of(actions.begin(), actions.end(), [&](const AccessibilityAction& a) {
                    return a.kind == m.actionKind;
                })) {
                actions.push_back({m.actionKind, m.action});
            }
            break;
        case A::ignoresInvertColors:
        case A::showsLargeContentViewer:
            break;
        }
    }

    std::vector<std::string> traits(std::vector<std::string> from) const
    {
        for (const auto& t : added) {
            if (std::find(from.begin(), from.end(), t) == from.end()) {
                from.push_back(t);
            }
        }
        std::erase_if(
            from, [&](const std::string& t) { return std::find(removed.begin(), removed.end(), t) != removed.end(); });
        return from;
    }
};

class Exporter {
public:
    // The elements a view makes for its parent's list.
    void view(const Element& e, std::vector<AccessibilityNode>& out)
    {
        if (e.departed) {
            return;
        }
        // The modifiers and bodies around one view, down to what it is.
        Attributes attributes;
        const Element* inner = &e;
        while (true) {
            if (const auto* m = inner->modifierAs<AccessibilityModifier>()) {
                attributes.take(*m);
            }
            if (inner->modifierAs<HiddenModifier>()) {
                return;
            }
            if (auto o = inner->modifierAs<OpacityModifier>(); o && o->opacity <= 0) {
                return;
            }
            bool wrapper = inner->kind() == ViewKind::modified || inner->kind() == ViewKind::component
                || inner->kind() == ViewKind::anyView;
            if (!wrapper || inner->children.empty() || !inner->children[0]) {
                break;
            }
            inner = inner->children[0].get();
        }
        if (attributes.hidden) {
            return;
        }
        AccessibilityNode node;
        node.frame = e.frame;
        node.identifier = attributes.identifier.value_or("");
        node.hint = attributes.hint.value_or("");
        node.sortPriority = attributes.sortPriority.value_or(0);
        node.actions = attributes.actions;

        std::optional<AccessibilityNode> leaf = leafOf(*inner);
        if (leaf) {
            node.role = attributes.role.value_or(leaf->role);
            node.label = attributes.label.value_or(leaf->label);
            node.value = attributes.value.value_or("");
            node.traits = attributes.traits({});
            if (!leaf->label.empty() || attributes.role || attributes.label || attributes.identifier
                || !node.traits.empty() || !node.actions.empty()) {
                out.push_back(std::move(node));
            }
            return;
        }
        std::vector<AccessibilityNode> children;
        contents(*inner, children);
        auto behaviour = attributes.element;
        if (!behaviour && (attributes.role || attributes.label || !attributes.actions.empty())) {
            // A control (or a view given a label or an action) is one element that speaks for its
            // content.
            behaviour = AccessibilityChildBehavior::combine;
        }
        if (!behaviour) {
            // Nothing of its own: its content takes its place.
            out.insert(out.end(), std::make_move_iterator(children.begin()), std::make_move_iterator(children.end()));
            return;
        }
        node.role = attributes.role.value_or(AccessibilityRole::group);
        node.value = attributes.value.value_or("");
        node.traits = attributes.traits({});
        switch (*behaviour) {
        case AccessibilityChildBehavior::contain:
            node.label = attributes.label.value_or("");
            node.children = std::move(children);
            break;
        case AccessibilityChildBehavior::combine: {
            std::string joined;
            for (const auto& child : children) {
                if (!child.label.empty()) {
                    joined += (joined.empty() ? "" : ", ") + child.label;
                }
                if (node.value.empty() && !attributes.value) {
                    node.value = child.value;
                }
                // A control around a labelled row (a disclosure title) speaks that row's hint too.
                if (node.hint.empty()) {
                    node.hint = child.hint;
                }
                for (const auto& t : child.traits) {
                    if (std::find(node.traits.begin(), node.traits.end(), t) == node.traits.end()) {
                        node.traits.push_back(t);
                    }
                }
            }
            node.traits = attributes.traits(node.traits);
            node.label = attributes.label.value_or(joined);
            break;
        }
        case AccessibilityChildBehavior::ignore:
            node.label = attributes.label.value_or("");
            break;
        }
        out.push_back(std::move(node));
    }

    // The elements of what a container holds, in reading order.
    void contents(const Element& e, std::vector<AccessibilityNode>& out)
    {
        std::vector<AccessibilityNode> found;
        switch (e.kind()) {
        case ViewKind::viewThatFits:
            if (e.selection() >= 0 && static_cast<std::size_t>(e.selection()) < e.children.size()) {
                view(*e.children[static_cast<std::size_t>(e.selection())], found);
            }
            break;
        case ViewKind::modified:
            // A background or overlay reads after the view it is on.
            for (const auto& child : e.children) {
                if (child && !child->presentedSurface) {
                    view(*child, found);
                }
            }
            break;
        case ViewKind::empty:
        case ViewKind::text:
        case ViewKind::image:
        case ViewKind::fill:
        case ViewKind::shape:
        case ViewKind::spacer:
        case ViewKind::divider:
        case ViewKind::stack:
        case ViewKind::group:
        case ViewKind::section:
        case ViewKind::geometryReader:
        case ViewKind::scrollView:
        case ViewKind::grid:
        case ViewKind::anyView:
        case ViewKind::component:
        case ViewKind::nativeHost:
        case ViewKind::customLayout:
        case ViewKind::canvas:
            for (const auto& child : e.children) {
                if (child && (!e.lazy() || child->inView)) {
                    view(*child, found);
                }
            }
            break;
        }
        // Higher sort priorities read first; equal ones keep their order.
        std::stable_sort(found.begin(), found.end(),
            [](const AccessibilityNode& a, const AccessibilityNode& b) { return a.sortPriority > b.sortPriority; });
        out.insert(out.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }

private:
    static std::optional<AccessibilityNode> leafOf(const Element& e)
    {
        AccessibilityNode node;
        switch (e.kind()) {
        case ViewKind::text: {
            node.role = AccessibilityRole::label;
            for (const auto& run : e.node->as<TextPayload>().runs) {
                node.label += run.string;
            }
            return node;
        }
        case ViewKind::image:
            node.role = AccessibilityRole::image;
            return node;
        case ViewKind::fill:
        case ViewKind::shape:
        case ViewKind::canvas:
        case ViewKind::spacer:
        case ViewKind::divider:
        case ViewKind::empty:
            node.role = AccessibilityRole::none;
            return node;
        case ViewKind::stack:
        case ViewKind::group:
        case ViewKind::section:
        case ViewKind::geometryReader:
        case ViewKind::scrollView:
        case ViewKind::grid:
        case ViewKind::viewThatFits:
        case ViewKind::anyView:
        case ViewKind::component:
        case ViewKind::modified:
        case ViewKind::nativeHost:
        case ViewKind::customLayout:
            return std::nullopt;
        }
        return std::nullopt;
    }
};

} // namespace

std::string AccessibilityNode::description() const
{
    std::string out;
    describe(*this, 0, out);
    return out;
}

bool AccessibilityNode::perform(AccessibilityActionKind kind) const
{
    for (const auto& action : actions) {
        if (action.kind == kind) {
            action.perform();
            return true;
        }
    }
    return false;
}

const AccessibilityNode* AccessibilityNode::find(const std::string& key) const
{
    for (bool byLabel : {false, true}) {
        std::vector<const AccessibilityNode*> queue{this};
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const AccessibilityNode* n = queue[i];
            if ((byLabel ? n->label : n->identifier) == key) {
                return n;
            }
            for (const auto& c : n->children) {
                queue.push_back(&c);
            }
        }
    }
    return nullptr;
}

AccessibilityNode exportAccessibility(const Element* root, const std::vector<Element*>& presenters, Size window)
{
    AccessibilityNode tree;
    tree.role = AccessibilityRole::window;
    tree.frame = {{0, 0}, window};
    Exporter exporter;
    if (root) {
        exporter.view(*root, tree.children);
    }
    // What is presented reads after the window's content, the latest last.
    for (Element* presenter : presenters) {
        if (Element* surface = Reconciler::presentedSurface(*presenter)) {
            std::vector<AccessibilityNode> inside;
            exporter.view(*surface, inside);
            const auto* p = presenter->modifierAs<PresentationModifier>();
            if (p->kind == PresentationKind::alert || p->kind == PresentationKind::confirmationDialog) {
                tree.children.insert(tree.children.end(), inside.begin(), inside.end());
                continue;
            }
            AccessibilityNode panel;
            panel.role = p->kind == PresentationKind::popover ? AccessibilityRole::group : AccessibilityRole::dialog;
            panel.frame = surface->frame;
            panel.children = std::move(inside);
            tree.children.push_back(std::move(panel));
        }
    }
    return tree;
}

} // namespace platform::ui
