#include "viewengine/modifiers/ChainModifiers.h"

#include <optional>
#include <string>

#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/graphics/Shape.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "viewengine/modifiers/PublisherReceiver.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/text/TextGeneratorPublisher.h"

namespace vitrane::ui {

using platform::ui::View;

namespace {

bool isCornerClippedKind(ViewType type)
{
    switch (type) {
    case ViewType::vstack:
    case ViewType::hstack:
    case ViewType::zstack:
    case ViewType::list:
    case ViewType::image:
    case ViewType::text:
    case ViewType::scrollView:
    case ViewType::localWebView:
    case ViewType::remoteWebView:
    case ViewType::picker:
    case ViewType::datePicker:
    case ViewType::slider:
    case ViewType::toggle:
    case ViewType::stepper:
    case ViewType::form:
    case ViewType::video:
    case ViewType::linkButton:
    case ViewType::color:
        return true;
    default:
        return false;
    }
}

std::optional<platform::ui::ColorScheme> platformScheme(ColorScheme scheme)
{
    switch (scheme) {
    case ColorScheme::light:
        return platform::ui::ColorScheme::light;
    case ColorScheme::dark:
        return platform::ui::ColorScheme::dark;
    default:
        return std::nullopt;
    }
}

} // namespace

double CornerRadiusModifier::radius(const ViewData& node) const
{
    static const StateProperties none;
    return effectiveCornerRadius(node, settings() ? settings()->stateProperties : none, contentProvider());
}

bool CornerRadiusModifier::isApplicable() const
{
    if (!isCornerClippedKind(data().viewType()))
        return false;
    return radius(data()) != radius(ViewData::defaultNode());
}

View CornerRadiusModifier::body(const View& content) const
{
    return content.clipShape(
        platform::ui::Shape::roundedRectangle(radius(data()), platform::ui::RoundedCornerStyle::continuous), false,
        true);
}

bool ColorSchemeModifier::isApplicable() const
{
    return platformScheme(resolvedValue(&ViewData::colorScheme)).has_value();
}

View ColorSchemeModifier::body(const View& content) const
{
    const auto scheme = platformScheme(resolvedValue(&ViewData::colorScheme));
    if (resolvedValue(&ViewData::colorSchemeScope) == ColorSchemeScope::global)
        return content.preferredColorScheme(scheme);
    if (!scheme)
        return content;
    return content.environment<platform::ui::ColorSchemeKey>(*scheme);
}

bool AnimationModifier::isApplicable() const
{
    return setsValue(&ViewData::animationInfo);
}

View AnimationModifier::body(const View& content) const
{
    const AnimationInfo info = resolvedValue(&ViewData::animationInfo);
    switch (info.animationType) {
    case AnimationInfo::AnimationType::none:
        return content.animation(std::nullopt);
    case AnimationInfo::AnimationType::inherited:
        return content;
    default:
        if (auto animation = info.animation())
            return content.animation(std::move(animation));
        return content;
    }
}

bool ContentSubscriptionModifier::isApplicable() const
{
    return data().bindingConfiguration().textGeneratorIdentifier.has_value();
}

View ContentSubscriptionModifier::body(const View& content) const
{
    // Unreachable through the chain; a generator nobody serves keeps the body total.
    const auto generator = data().bindingConfiguration().textGeneratorIdentifier.value_or(foundation::UUID::random());
    auto subject = TextGeneratorPublisher::shared()->subscribe(generator, data().identifier().uuidString());
    return receiving(content, "textGenerator", std::move(subject),
        [node = std::weak_ptr<ViewData>(node())](const std::optional<std::string>&) {
            if (auto live = node.lock())
                live->sendObjectWillChange();
        });
}

} // namespace vitrane::ui
