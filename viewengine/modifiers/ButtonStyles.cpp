#include "viewengine/modifiers/ButtonStyles.h"

#include <utility>

#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/properties/ControlStyles.h"

namespace vitrane::ui {

using platform::ui::Animation;
using platform::ui::View;

ScalingButtonStyle::ScalingButtonStyle(double scale, double delayBetweenStateChange)
    : scale_(scale)
    , delayBetweenStateChange_(delayBetweenStateChange)
{
}

View ScalingButtonStyle::makeBody(
    const platform::ui::ButtonStyleConfiguration& configuration, platform::ui::BodyContext& context) const
{
    // The style's own flag follows the button's, so that the change can be eased and delayed.
    const auto isPressed = context.state<bool>(false);
    const double delay = delayBetweenStateChange_;
    return configuration.label.scaleEffect(*isPressed ? scale_ : 1.0, platform::ui::UnitPoint::center())
        .onChange<bool>(configuration.isPressed, [isPressed, delay](const bool&, const bool& pressed) {
            Animation animation = Animation::easeOut();
            if (delay > 0)
                animation = Animation::easeOut(delay).delayed(*isPressed ? delay : 0);
            platform::ui::withAnimation(animation, [&] { isPressed.set(pressed); });
        });
}

QVDefaultButtonStyle::QVDefaultButtonStyle(double opacity)
    : opacity_(opacity)
{
}

View QVDefaultButtonStyle::makeBody(
    const platform::ui::ButtonStyleConfiguration& configuration, platform::ui::BodyContext&) const
{
    return configuration.label.opacity(opacity_);
}

ButtonStyleForDataModifier::ButtonStyleForDataModifier(
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : QVModifier(std::move(data), std::move(contentProvider))
{
}

std::shared_ptr<const platform::ui::ButtonStyle> ButtonStyleForDataModifier::buttonStyle() const
{
    using platform::ui::ButtonStyle;
    if (const auto kind = buttonStyleKind(resolvedValue(&ViewData::buttonStyle))) {
        switch (*kind) {
        case ButtonStyleKind::plain:
            return ButtonStyle::plain();
        case ButtonStyleKind::bordered:
            return ButtonStyle::bordered();
        case ButtonStyleKind::borderless:
            return ButtonStyle::borderless();
        case ButtonStyleKind::link:
            return ButtonStyle::link();
        case ButtonStyleKind::defaultType:
            return ButtonStyle::automatic();
        }
    }
    switch (resolvedValue(&ViewData::buttonPressStyle)) {
    case ButtonPressStyle::scale:
        return std::make_shared<ScalingButtonStyle>(resolvedValue(&ViewData::buttonPressScale), 0);
    case ButtonPressStyle::none:
        return std::make_shared<QVDefaultButtonStyle>(resolvedValue(&ViewData::opacity));
    case ButtonPressStyle::default_:
        break;
    }
    return ButtonStyle::plain();
}

View ButtonStyleForDataModifier::body(const View& content) const
{
    return modifierView(
        "ButtonStyleForDataModifier", content, [self = *this](platform::ui::BodyContext& context, const View& c) {
            context.dependOn(*self.node());
            return platform::ui::buttonStyle(c, self.buttonStyle());
        });
}

View buttonStyleForDataModifier(
    const View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return ButtonStyleForDataModifier(std::move(data), std::move(contentProvider)).body(view);
}

} // namespace vitrane::ui
