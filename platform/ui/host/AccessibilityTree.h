#pragma once

#include <string>
#include <vector>

#include "platform/ui/description/Modifier.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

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
    Rect frame;
    std::vector<AccessibilityNode> children;

    // One line per element, children indented: `button "Buy" value "1" [isButton] #buy`.
    std::string description() const;
    // The first element, in reading order, with this identifier (or this label when none has it).
    const AccessibilityNode* find(const std::string& identifierOrLabel) const;
};

} // namespace platform::ui
