#pragma once

#include <functional>
#include <optional>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Gradient.h"
#include "viewengine/properties/ColorScheme.h"

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// The shape painted with the node's background, its style read across its variations: with its
// background image behind it (centred), filled with its linear gradient, or filled with its
// colour. A gradient none of whose colours resolve, or a colour that does not resolve, leaves the
// shape bare: drawn in the surrounding foreground style.
platform::ui::View viewDataBackground(const platform::ui::Shape& shape, const ViewData& data,
    const ContentProvider& contentProvider, Appearance appearance = Appearance::light);

// The node's linear gradient across its variations; none when not one of its colours resolves
// (the node sets no gradient).
std::optional<platform::ui::LinearGradient> nodeLinearGradient(
    const ViewData& data, const ContentProvider& contentProvider, Appearance appearance = Appearance::light);

// The view transformed when the condition holds, else the view itself.
platform::ui::View applyIf(const platform::ui::View& view, bool condition,
    const std::function<platform::ui::View(const platform::ui::View&)>& transform);

// The view, reporting its frame in window coordinates into `frame` after every layout that moved
// it: on a later turn of the main queue, never while the view is laid out. Its look and layout
// stay as they are (the reporter is a clear overlay).
platform::ui::View globalFrame(const platform::ui::View& view, platform::ui::Binding<platform::ui::Rect> frame);

} // namespace vitrane::ui
