#include "viewengine/modifiers/AppearanceModifiers.h"

#include "viewengine/actions/StateProperty.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/properties/AnimationInfo.h"
#include "viewengine/properties/ScaleInfo.h"

namespace vitrane::ui {

using platform::ui::View;

bool ShadowModifier::isApplicable() const
{
    return shadowValues(data(), contentProvider()).color.has_value();
}

View ShadowModifier::body(const View& content) const
{
    const auto shadow = shadowValues(data(), contentProvider());
    return shadow.color ? content.shadow(*shadow.color, shadow.radius, shadow.x, shadow.y) : content;
}

bool OpacityModifier::isApplicable() const
{
    if (data().animationInfo().animateOnAppear)
        return false;
    return effectiveOpacity(data(), stateProperty().get(), contentProvider())
        != effectiveOpacity(ViewData::defaultNode(), nullptr, contentProvider());
}

View OpacityModifier::body(const View& content) const
{
    return content.opacity(isApplicable() ? effectiveOpacity(data(), stateProperty().get(), contentProvider()) : 1.0);
}

bool RotationModifier::isApplicable() const
{
    return setsValue(&ViewData::rotationAngle);
}

View RotationModifier::body(const View& content) const
{
    constexpr double radiansPerDegree = 0.017453292519943295;
    return content.rotationEffect(
        platform::ui::Angle::fromRadians(resolvedValue(&ViewData::rotationAngle) * radiansPerDegree),
        platform::ui::UnitPoint::center());
}

bool ScaleEffectModifier::isApplicable() const
{
    // The state property's scale only changes a scale the node itself asks for.
    if (!setsValue(&ViewData::scaleInfo))
        return false;
    return !data().animationInfo().animateOnAppear;
}

View ScaleEffectModifier::body(const View& content) const
{
    const auto scale = resolvedValue(&ViewData::scaleInfo);
    const auto state = stateProperty();
    const double factor = state && state->data.scaleEffectValue ? *state->data.scaleEffectValue : scale.scale;
    return content.scaleEffect(factor, scale.anchor ? unitPoint(*scale.anchor) : platform::ui::UnitPoint::center());
}

bool DisabledModifier::isApplicable() const
{
    return !effectiveIsInteractable(data(), stateProperty().get(), contentProvider());
}

View DisabledModifier::body(const View& content) const
{
    return content.disabled(!effectiveIsInteractable(data(), stateProperty().get(), contentProvider()));
}

} // namespace vitrane::ui
