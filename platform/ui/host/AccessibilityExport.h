#pragma once

#include <vector>

#include "platform/ui/host/AccessibilityTree.h"
#include "platform/ui/runtime/Element.h"

namespace platform::ui {

// The accessibility tree of a laid-out element tree and the presentations above it. Internal
// to platform/ui (ViewHost::accessibilityTree).
AccessibilityNode exportAccessibility(const Element* root, const std::vector<Element*>& presenters, Size window);

} // namespace platform::ui
