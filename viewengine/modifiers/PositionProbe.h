#pragma once

#include <functional>

#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Geometry.h"

namespace vitrane::ui {

// The content with a clear overlay that watches where it lies in the window. Each time layout
// gives the content a new frame in window coordinates (first layout, every scroll step), `seen`
// gets that frame on a later turn of the main queue, never while the view tree is being built,
// so it may change view state. The overlay draws nothing and takes no input.
platform::ui::View watchingGlobalFrame(
    const platform::ui::View& content, std::function<void(const platform::ui::Rect& globalFrame)> seen);

} // namespace vitrane::ui
