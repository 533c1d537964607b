#pragma once

// The indicators of a scroll view: thin rounded bars along the edges whose content is longer
// than the view, telling how much of it shows and where. Internal to platform/ui.

#include <vector>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

struct Element;

// Shown fully for this long after a person last scrolled, then fading out over the next span
// (seconds of the animation clock).
inline constexpr double scrollIndicatorHold = 0.8;
inline constexpr double scrollIndicatorFade = 0.3;

// How strongly the indicators of `scrollView` show at `now`: 0 (not at all) to 1, by the view's
// own indicator flag and the indicator visibility in its environment.
double scrollIndicatorOpacity(const Element& scrollView, double now);

// Whether the indicators may still change by themselves after `now` (they are fading).
bool scrollIndicatorsFading(const Element& scrollView, double now);

// Where the bars go for a scroll view drawn in `frame`: one per axis along which the content is
// longer than the view, within the indicator margins, shortened while the content is pulled
// past an edge.
std::vector<Rect> scrollIndicatorBars(const Element& scrollView, const Rect& frame);

// The bars' colour for the view's colour scheme, before the opacity above.
Color scrollIndicatorColor(const Element& scrollView);

} // namespace platform::ui
