#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/graphics/Alignment.h"
#include "viewengine/properties/ClosedRange.h"
#include "viewengine/properties/DateInfo.h"
#include "viewengine/properties/ImageOptions.h"

// The options a node's texts name, each read from the node as stored (variations do not apply).

namespace platform::ui {
enum class MatchedGeometryProperties : std::uint8_t;
}

namespace vitrane::ui {

class ViewData;

// `alignment`, `horizontalAlignment` and `verticalAlignment` by name (center for other texts).
platform::ui::Alignment alignmentValue(const ViewData& node);
platform::ui::HorizontalAlignment horizontalAlignmentValue(const ViewData& node);
platform::ui::VerticalAlignment verticalAlignmentValue(const ViewData& node);
// `accessibilityContainerAlignment` as a horizontal or as a vertical alignment; the stack that
// uses it chooses.
platform::ui::HorizontalAlignment accessibilityContainerHorizontalAlignment(const ViewData& node);
platform::ui::VerticalAlignment accessibilityContainerVerticalAlignment(const ViewData& node);

// The image options of `imageScale`, `interpolation`, `contentMode` and `renderingMode`.
ImageScale imageScaleValue(const ViewData& node);
ImageInterpolation interpolationValue(const ViewData& node);
std::optional<platform::ui::ContentMode> contentModeValue(const ViewData& node);
bool isTemplateRenderingMode(const ViewData& node);

// The date-picker components of `dateComponents`; none for an empty list.
std::optional<DatePickerComponents> datePickerComponents(const ViewData& node);
// The range from `rangeStart` through `rangeEnd`; none when the start is above the end or either is NaN.
std::optional<ClosedRange<double>> valueRange(const ViewData& node);

// A button that handles its own taps: kind "button" with none of `showModal`, `showAlert`,
// `showPopover` and `openExternalApp` set.
bool isPlainButton(const ViewData& node);

// What a view matched to others of its namespace id takes of their geometry, from
// `matchedGeometryProperties`: frame and size with position give both; none for an empty set.
std::optional<platform::ui::MatchedGeometryProperties> matchedGeometryEffectProperties(const ViewData& node);

} // namespace vitrane::ui
