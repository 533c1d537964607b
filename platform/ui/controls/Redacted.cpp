#include "platform/ui/controls/Redacted.h"

#include "platform/ui/description/Primitives.h"

namespace platform::ui {

View redacted(const View& view, bool redacted)
{
    if (!redacted)
        return view;
    // The hidden view keeps its size; the bar takes its frame and says nothing.
    return view.hidden().overlay(
        ShapeView(Shape::roundedRectangle(3)).fill(Color::gray(0.5, 0.35)).accessibilityHidden(true));
}

} // namespace platform::ui
