#include "viewengine/modifiers/SpacingModifiers.h"

#include "viewengine/actions/StateProperty.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/node/ViewDataOptions.h"
#include "viewengine/properties/AnimationInfo.h"
#include "viewengine/properties/PointInfo.h"

namespace vitrane::ui {

using platform::ui::View;

bool IgnoreSafeAreaInsetModifier::isApplicable() const
{
    const auto state = stateProperty();
    if (state && state->data.ignoreSafeArea)
        return *state->data.ignoreSafeArea;
    return resolvedValue(&ViewData::ignoreSafeAreaInsets);
}

View IgnoreSafeAreaInsetModifier::body(const View& content) const
{
    return content.ignoresSafeArea(platform::ui::EdgeSet::all());
}

platform::ui::EdgeInsets PaddingModifier::insets() const
{
    // The state property takes part on every candidate, the blank node included.
    const auto state = stateProperty();
    return resolvedValue([&](const ViewData& node) { return effectivePadding(node, state.get()); });
}

bool PaddingModifier::isApplicable() const
{
    return insets() != effectivePadding(ViewData::defaultNode());
}

View PaddingModifier::body(const View& content) const
{
    return content.padding(insets());
}

namespace {

bool offsetApplies(const OffsetModifier& modifier, const PointInfo& offset)
{
    return !modifier.data().animationInfo().animateOnAppear
        && offset != effectiveOffset(ViewData::defaultNode(), nullptr, modifier.contentProvider());
}

} // namespace

bool OffsetModifier::isApplicable() const
{
    return offsetApplies(*this, effectiveOffset(data(), stateProperty().get(), contentProvider()));
}

View OffsetModifier::body(const View& content) const
{
    const auto offset = effectiveOffset(data(), stateProperty().get(), contentProvider());
    return offsetApplies(*this, offset) ? content.offset(offset.x, offset.y) : content.offset(0, 0);
}

bool LayoutPriorityModifier::isApplicable() const
{
    return setsValue(&ViewData::layoutPriority);
}

View LayoutPriorityModifier::body(const View& content) const
{
    return content.layoutPriority(resolvedValue(&ViewData::layoutPriority));
}

double ZIndexModifier::value() const
{
    const auto state = stateProperty();
    return state && state->data.zIndex ? *state->data.zIndex : resolvedValue(&ViewData::zIndex);
}

bool ZIndexModifier::isApplicable() const
{
    return value() != ViewData::defaultNode().zIndex();
}

View ZIndexModifier::body(const View& content) const
{
    return content.zIndex(value());
}

View AspectRatioModifier::body(const View& content) const
{
    const auto mode = resolvedValue([](const ViewData& node) { return contentModeValue(node); });
    return mode ? content.aspectRatio(std::nullopt, *mode) : content;
}

} // namespace vitrane::ui
