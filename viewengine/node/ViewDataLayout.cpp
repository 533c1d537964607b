#include "viewengine/node/ViewDataLayout.h"

#include <climits>
#include <cmath>

#include "viewengine/actions/FrameProperty.h"
#include "viewengine/actions/PaddingProperty.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/PaddingInfo.h"
#include "viewengine/properties/PointInfo.h"
#include "viewengine/properties/ShadowInfo.h"

namespace vitrane::ui {

using platform::ui::Axis;

platform::ui::EdgeInsets edgeInsets(const PaddingInfo& padding, const StateProperty* stateProperty)
{
    return edgeInsets(padding, stateProperty ? &stateProperty->data.padding : nullptr);
}

platform::ui::EdgeInsets effectivePadding(const ViewData& node, const StateProperty* stateProperty)
{
    return edgeInsets(node.padding(), stateProperty);
}

namespace {

// The node's own frame as a frame record (unset sizes are -1, which no rule takes as a size).
FrameProperty nodeFrame(const ViewData& node)
{
    FrameProperty frame;
    frame.frameMode = node.frameMode();
    frame.width = node.width();
    frame.height = node.height();
    frame.relativeWidth = node.relativeWidth();
    frame.relativeHeight = node.relativeHeight();
    frame.relativeWidthToParent = node.relativeWidthToParent();
    frame.relativeHeightToParent = node.relativeHeightToParent();
    return frame;
}

std::optional<double> nodeFrameLength(
    Axis axis, const ViewData& node, const StateProperty* stateProperty, const DeviceProperties& device)
{
    const auto& variations = node.frameOrientationVariations();
    const auto variation = variations.find(device.orientation().get());
    const auto window = device.windowSize().get();
    return effectiveFrameLength(axis, nodeFrame(node), variation != variations.end() ? &variation->second : nullptr,
        stateProperty ? &stateProperty->data.frame : nullptr, axis == Axis::horizontal ? window.width : window.height);
}

// The node's state property in the page's dictionary, when it is one of type `data`.
const StateProperty* dataStateProperty(const ViewData& node, const StateProperties& stateProperties)
{
    if (stateProperties.empty())
        return nullptr; // without records the node's key need not be made
    const auto found = statePropertyEntry(node.statePropertyKey(), node.viewTags(), stateProperties);
    return found && found->type == StatePropertyType::data ? found.get() : nullptr;
}

} // namespace

std::optional<double> effectiveFrameWidth(
    const ViewData& node, const StateProperty* stateProperty, const DeviceProperties& device)
{
    return nodeFrameLength(Axis::horizontal, node, stateProperty, device);
}

std::optional<double> effectiveFrameWidth(const ViewData& node, const StateProperty* stateProperty)
{
    return effectiveFrameWidth(node, stateProperty, DeviceProperties::shared());
}

std::optional<double> effectiveFrameHeight(
    const ViewData& node, const StateProperty* stateProperty, const DeviceProperties& device)
{
    return nodeFrameLength(Axis::vertical, node, stateProperty, device);
}

std::optional<double> effectiveFrameHeight(const ViewData& node, const StateProperty* stateProperty)
{
    return effectiveFrameHeight(node, stateProperty, DeviceProperties::shared());
}

std::optional<int> containerRelativeSpan(double percentage)
{
    // Not a number, or beyond what a part count holds: there is no span to give.
    if (!(percentage > INT_MIN - 1.0 && percentage < INT_MAX + 1.0))
        return std::nullopt;
    return static_cast<int>(std::trunc(percentage));
}

double effectiveCornerRadius(
    const ViewData& node, const StateProperties& stateProperties, const ContentProvider& contentProvider)
{
    if (const auto* state = dataStateProperty(node, stateProperties); state && state->data.cornerRadius)
        return *state->data.cornerRadius;
    return resolvedValue(node, &ViewData::cornerRadius, contentProvider);
}

bool effectiveIsInteractable(
    const ViewData& node, const StateProperty* stateProperty, const ContentProvider& contentProvider)
{
    if (stateProperty && stateProperty->data.isInteractable)
        return *stateProperty->data.isInteractable;
    return resolvedValue(node, &ViewData::isInteractable, contentProvider);
}

double effectiveOpacity(
    const ViewData& node, const StateProperty* stateProperty, const ContentProvider& contentProvider)
{
    if (stateProperty && stateProperty->data.opacity)
        return *stateProperty->data.opacity;
    return resolvedValue(node, &ViewData::opacity, contentProvider);
}

PointInfo effectiveOffset(
    const ViewData& node, const StateProperty* stateProperty, const ContentProvider& contentProvider)
{
    auto offset = resolvedValue(node, &ViewData::offset, contentProvider);
    if (stateProperty) {
        offset.x = stateProperty->data.offset.x.value_or(offset.x);
        offset.y = stateProperty->data.offset.y.value_or(offset.y);
    }
    return offset;
}

ShadowValues shadowValues(const ViewData& node, const ContentProvider& contentProvider, Appearance appearance)
{
    const auto shadow = resolvedValue(node, &ViewData::shadow, contentProvider);
    auto color = shadow.color.color(contentProvider, appearance);
    if (!color)
        return {};
    return {color, shadow.radius, shadow.offset.x, shadow.offset.y};
}

platform::ui::AxisSet effectiveScrollAxes(const ViewData& node, const StateProperties& stateProperties)
{
    const auto* state = dataStateProperty(node, stateProperties);
    const std::string& direction
        = state && state->data.scrollDirection ? *state->data.scrollDirection : node.scrollDirection();
    if (direction == "horizontal")
        return platform::ui::AxisSet::onlyHorizontal();
    if (direction == "both")
        return platform::ui::AxisSet::both();
    return platform::ui::AxisSet::onlyVertical();
}

} // namespace vitrane::ui
