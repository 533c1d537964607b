#pragma once

#include <vector>

#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/runtime/Element.h"

namespace platform::ui {

// Finds what is under a point, front to back as drawn: hidden views and views
// that do not allow hit testing are skipped, clips cut off what lies outside
// them, and only drawn content (or a content shape) counts. Internal to platform/ui.
class HitTester {
public:
    // The element hit, or null; `path` receives it and its ancestors up to `root`, innermost first.
    static Element* hit(Element& root, Point point, std::vector<Element*>* path = nullptr);

    // Whether events reach `target` from the hit leaf: nothing in between, nor the
    // target's own environment, is disabled.
    static bool isEnabled(const std::vector<Element*>& path, const Element* target);
};

} // namespace platform::ui
