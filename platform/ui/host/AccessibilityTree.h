#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/description/Modifier.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

// An action an element offers, ready to perform (on the main thread).
struct AccessibilityAction {
    AccessibilityActionKind kind = AccessibilityActionKind::escape;
    std::function<void()> perform;
};

// One element of the tree an assistive technology reads: what it is (its role, ready to map to
// a window toolkit's accessible roles), what it says (label, value, hint), how a test or a script
// finds it (identifier), its traits, where it is and what it holds, in reading order.
struct AccessibilityNode {
    AccessibilityRole role = AccessibilityRole::group;
    std::string label;
    std::string value;
    std::string hint;
    std::string identifier;
    std::vector<std::string> traits;
    double sortPriority = 0;
    std::vector<AccessibilityAction> actions;
    Rect frame;
    std::vector<AccessibilityNode> children;

    // One line per element, children indented: `button "Buy" value "1" [isButton] #buy actions(escape)`.
    std::string description() const;
    // Performs the element's action of this kind, as an assistive technology would; false when
    // the element offers none.
    bool perform(AccessibilityActionKind kind) const;
    // The first element, in reading order, with this identifier (or this label when none has it).
    const AccessibilityNode* find(const std::string& identifierOrLabel) const;
};

} // namespace platform::ui
