#pragma once

#include <optional>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "viewengine/properties/ColorScheme.h"
#include "viewengine/provider/StateProperties.h"

// The layout values a node is drawn with: its own values, replaced at run time by its state
// property (what set-data actions put into the page's state) and, for the frame, by its
// orientation variation and the device window. Each operation reads only.

namespace vitrane::ui {

class ContentProvider;
class DeviceProperties;
class ViewData;
struct PaddingInfo;
struct PointInfo;

// The insets of a padding record: all four edges take the all-around padding when it is greater
// than 0 (the state property is not looked at); otherwise each edge is the record's own, replaced
// by the state property's padding for that edge where set.
platform::ui::EdgeInsets edgeInsets(const PaddingInfo& padding, const StateProperty* stateProperty);
// The same for the node's own padding, as stored (variations do not apply).
platform::ui::EdgeInsets effectivePadding(const ViewData& node, const StateProperty* stateProperty = nullptr);

// The frame width (height) of the node for the device's current orientation, or none: the mode
// of the node's orientation variation for that orientation, else its own; a fixed size (none
// when negative) or a window-relative one (none unless the factor is greater than 0), each input
// taken from the state property's frame where set, else from the variation where set, else from
// the node; a relative-to-parent percentage (the node's own fraction times 100, none unless
// greater than 0); none for a flexible frame.
std::optional<double> effectiveFrameWidth(const ViewData& node, const StateProperty* stateProperty);
std::optional<double> effectiveFrameWidth(
    const ViewData& node, const StateProperty* stateProperty, const DeviceProperties& device);
std::optional<double> effectiveFrameHeight(const ViewData& node, const StateProperty* stateProperty);
std::optional<double> effectiveFrameHeight(
    const ViewData& node, const StateProperty* stateProperty, const DeviceProperties& device);

// The whole parts of 100 that a relative-to-parent percentage spans in its container: the
// percentage truncated toward zero, as authored pages have always been laid out (0.29 times 100
// is 28.999999999999996 in binary, so 28 parts). None unless the percentage is a finite number
// an int holds.
std::optional<int> containerRelativeSpan(double percentage);

// The corner radius: the node's own across its variations, replaced by the corner radius of its
// state property (found by its state key, then by its view tags) when that property is of type
// `data` and sets one. `stateProperties` is the page's dictionary of state properties.
double effectiveCornerRadius(
    const ViewData& node, const StateProperties& stateProperties, const ContentProvider& contentProvider);

// Whether the node takes input: its own flag across its variations, replaced by the state
// property's when that sets one (whatever the property's type).
bool effectiveIsInteractable(
    const ViewData& node, const StateProperty* stateProperty, const ContentProvider& contentProvider);

// The opacity: the node's own across its variations, replaced by the state property's when that
// sets one. Not clamped.
double effectiveOpacity(
    const ViewData& node, const StateProperty* stateProperty, const ContentProvider& contentProvider);

// The offset the node is drawn at: its own across its variations, each coordinate replaced by the
// one its state property's data sets. The offset modifier and the entrance animations (as their
// resting place) both draw with it.
PointInfo effectiveOffset(
    const ViewData& node, const StateProperty* stateProperty, const ContentProvider& contentProvider);

// The shadow to draw: the node's shadow across its variations with its colour resolved; no colour
// gives no shadow (radius and offsets 0).
struct ShadowValues {
    std::optional<platform::ui::Color> color;
    double radius = 0;
    double x = 0;
    double y = 0;

    bool operator==(const ShadowValues&) const = default;
};
ShadowValues shadowValues(
    const ViewData& node, const ContentProvider& contentProvider, Appearance appearance = Appearance::light);

// The axes a scroll node scrolls on: its scroll direction, replaced by the direction its state
// property (by state key, then by view tags) sets when that property is of type `data`;
// "horizontal", "vertical" and "both" exactly, any other text vertical.
platform::ui::AxisSet effectiveScrollAxes(const ViewData& node, const StateProperties& stateProperties);

} // namespace vitrane::ui
