#pragma once

#include "platform/ui/render/DisplayList.h"
#include "platform/ui/runtime/Element.h"

namespace platform::ui {

// Turns a laid-out element tree into drawing commands, in paint order
// (z-index, then tree order). Views outside the visible area are left out.
// Animated values, transitions and views on their way out are drawn as they
// stand at `now` (seconds of the animation clock). Internal to platform/ui.
class DisplayListBuilder {
public:
    // `presenters` (presentation modifiers, the latest last) draw their surfaces above the
    // window, modal ones over a dimmed window.
    static DisplayList build(Element& root, Size windowSize, double now, const std::vector<Element*>& presenters = {});

    // The children of a container in paint order.
    static std::vector<Element*> paintOrder(Element& element);
    // No child has a z-index or is pinned: the children paint in tree order, and the walks
    // take them as they stand without asking `paintOrder` (the common case, at every frame).
    static bool paintsInTreeOrder(const Element& element);
};

} // namespace platform::ui
