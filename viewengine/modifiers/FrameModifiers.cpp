#include "viewengine/modifiers/FrameModifiers.h"

#include <limits>

#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/node/ViewDataOptions.h"
#include "viewengine/properties/FlexibleFrameInfo.h"

namespace vitrane::ui {

using platform::ui::Alignment;
using platform::ui::View;

namespace {

// The node's alignment name across its variations, as an alignment (center for other names).
Alignment frameAlignment(const QVModifier& modifier)
{
    return modifier.resolvedValue([](const ViewData& node) { return alignmentValue(node); });
}

// A length of 0 or more; none for a negative one (unset) or one that is not a number.
std::optional<double> lengthOrNone(double length)
{
    return length >= 0 ? std::optional<double>(length) : std::nullopt;
}

constexpr double infinity = std::numeric_limits<double>::infinity();

platform::ui::FrameBounds flexibleBounds(const QVModifier& modifier)
{
    const auto bound = [&](double FlexibleFrameInfo::*field) {
        return lengthOrNone(
            modifier.resolvedValue([field](const ViewData& node) { return node.flexibleFrameInfo().*field; }));
    };
    const auto maximum = [&](bool (ViewData::*infinite)() const, double FlexibleFrameInfo::*field) {
        return modifier.resolvedValue(infinite) ? std::optional<double>(infinity) : bound(field);
    };
    platform::ui::FrameBounds bounds;
    bounds.minWidth = bound(&FlexibleFrameInfo::minWidth);
    bounds.idealWidth = bound(&FlexibleFrameInfo::idealWidth);
    bounds.maxWidth = maximum(&ViewData::infiniteWidth, &FlexibleFrameInfo::maxWidth);
    bounds.minHeight = bound(&FlexibleFrameInfo::minHeight);
    bounds.idealHeight = bound(&FlexibleFrameInfo::idealHeight);
    bounds.maxHeight = maximum(&ViewData::infiniteHeight, &FlexibleFrameInfo::maxHeight);
    return bounds;
}

bool anyBound(const platform::ui::FrameBounds& b)
{
    return b.minWidth || b.minHeight || b.idealWidth || b.idealHeight || b.maxWidth || b.maxHeight;
}

} // namespace

bool InfiniteFrameModifier::isApplicable() const
{
    if (resolvedValue(&ViewData::isSelfSizing))
        return false;
    return setsValue(&ViewData::infiniteWidth) || setsValue(&ViewData::infiniteHeight)
        || frameAlignment(*this) != Alignment::center();
}

View InfiniteFrameModifier::body(const View& content) const
{
    const auto state = stateProperty();
    const FrameProperty* frame = state ? &state->data.frame : nullptr;
    // The state property's flag where it sets one, else the node's.
    const auto maximum = [&](std::optional<bool> FrameProperty::*stateFlag, bool (ViewData::*flag)() const) {
        const bool infinite = frame && frame->*stateFlag ? *(frame->*stateFlag) : resolvedValue(flag);
        return infinite ? std::optional<double>(infinity) : std::nullopt;
    };
    platform::ui::FrameBounds bounds;
    bounds.maxWidth = maximum(&FrameProperty::infiniteWidth, &ViewData::infiniteWidth);
    bounds.maxHeight = maximum(&FrameProperty::infiniteHeight, &ViewData::infiniteHeight);
    return content.frame(bounds, frameAlignment(*this));
}

FrameModifier::FrameModifier(std::shared_ptr<DeviceProperties> deviceProperties,
    std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider)
    : QVModifierWithSettings(std::move(settings), std::move(data), std::move(contentProvider))
    , deviceProperties_(std::move(deviceProperties))
{
}

const DeviceProperties& FrameModifier::device() const
{
    return deviceProperties_ ? *deviceProperties_ : DeviceProperties::shared();
}

std::optional<double> FrameModifier::effectiveWidth() const
{
    const auto state = stateProperty();
    return resolvedValue([&](const ViewData& node) { return effectiveFrameWidth(node, state.get(), device()); });
}

std::optional<double> FrameModifier::effectiveHeight() const
{
    const auto state = stateProperty();
    return resolvedValue([&](const ViewData& node) { return effectiveFrameHeight(node, state.get(), device()); });
}

bool FrameModifier::isApplicable() const
{
    // Self-sizing nodes are sized by their media; the node's own flag decides.
    if (data().isSelfSizing())
        return false;
    if (resolvedValue(&ViewData::frameMode) == FrameMode::flexible)
        return true;
    const ViewData& blank = ViewData::defaultNode();
    return effectiveWidth() != effectiveFrameWidth(blank, nullptr, device())
        || effectiveHeight() != effectiveFrameHeight(blank, nullptr, device())
        || frameAlignment(*this) != Alignment::center();
}

View FrameModifier::body(const View& content) const
{
    return modifierView(
        "FrameModifier", content, [modifier = *this](platform::ui::BodyContext& context, const View& inner) {
            context.dependOn(modifier.device().orientation());
            context.dependOn(modifier.device().windowSize());
            return modifier.framed(inner);
        });
}

View FrameModifier::framed(const View& content) const
{
    const auto width = effectiveWidth();
    const auto height = effectiveHeight();
    const Alignment alignment = frameAlignment(*this);
    switch (resolvedValue(&ViewData::frameMode)) {
    case FrameMode::fixed:
    case FrameMode::relative:
        // The mode of an orientation variation may differ from the node's own; the lengths are
        // used as they come.
        return content.frame(width, height, alignment);
    case FrameMode::relativeToParent: {
        // Parts of 100 of the container, horizontal first; an axis without a span stays free.
        View framed = content;
        if (const auto span = width ? containerRelativeSpan(*width) : std::nullopt)
            framed = framed.containerRelativeFrame(platform::ui::AxisSet::onlyHorizontal(), 100, *span, 0, alignment);
        if (const auto span = height ? containerRelativeSpan(*height) : std::nullopt)
            framed = framed.containerRelativeFrame(platform::ui::AxisSet::onlyVertical(), 100, *span, 0, alignment);
        return framed;
    }
    case FrameMode::flexible:
        return FlexibleFrameModifier(node(), provider()).body(content);
    }
    return content;
}

bool FlexibleFrameModifier::isApplicable() const
{
    return anyBound(flexibleBounds(*this));
}

View FlexibleFrameModifier::body(const View& content) const
{
    const auto bounds = flexibleBounds(*this);
    return anyBound(bounds) ? content.frame(bounds, frameAlignment(*this)) : content;
}

bool FixedSizeModifier::isApplicable() const
{
    return setsValue(&ViewData::fixedHorizontal) || setsValue(&ViewData::fixedVertical);
}

View FixedSizeModifier::body(const View& content) const
{
    return content.fixedSize(resolvedValue(&ViewData::fixedHorizontal), resolvedValue(&ViewData::fixedVertical));
}

} // namespace vitrane::ui
