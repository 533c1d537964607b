#pragma once

#include <optional>

#include "viewengine/properties/ColorScheme.h"

// What a node draws behind its content, as descriptions of the UI runtime (include
// platform/ui/description/View.h and Primitives.h where the results are used).

namespace platform::ui {
class Image;
class View;
} // namespace platform::ui

namespace vitrane::ui {

class ContentProvider;
class ViewData;
struct ContentImage;
enum class ContentMode;

// The node's background by its background style, each property read across its variations: its
// colour filling the space (nothing when the colour does not resolve), its linear gradient, a
// capsule with continuous corners or a circle filled with its colour (black when the colour does
// not resolve), or its background image.
platform::ui::View backgroundView(
    const ViewData& node, const ContentProvider& contentProvider, Appearance appearance = Appearance::light);

// The node's background image: nothing without an image binding; otherwise the bound image
// (stretched unless it keeps its own size, in its aspect ratio when a content mode is set),
// clipped to its bounds, hidden from accessibility, following or ignoring inverted colours as
// the description says.
platform::ui::View backgroundImage(const ViewData& node, const ContentProvider& contentProvider);

// The image kept in its own aspect ratio by the content mode (fill when none is given) when
// `applies`; otherwise the image as it is.
platform::ui::View imageWithAspectRatio(
    const platform::ui::View& image, bool applies, std::optional<ContentMode> contentMode);

// The UI runtime's image of an image a content provider hands out. A named asset shows the
// application's picture of that name ("placeholder_image"); a name without one, a grey box.
platform::ui::Image imageOf(const ContentImage& image);

} // namespace vitrane::ui
