#include "viewengine/modifiers/AppearanceEventModifiers.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/actions/Action.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/engine/UserSession.h"
#include "viewengine/modifiers/GestureModifiers.h"
#include "viewengine/modifiers/PositionProbe.h"
#include "viewengine/modifiers/PublisherReceiver.h"
#include "viewengine/properties/AnimationInfo.h"

namespace vitrane::ui {

using platform::ui::View;

namespace {

using ActionList = decltype(&ViewData::onAppearActions);

// Runs the list as it resolves now; actions need the page's store and content to run at all.
void runResolved(const QVModifierWithSettings& modifier, ActionList list)
{
    if (modifier.settings() && modifier.provider())
        performActions(modifier.resolvedValue(list), modifier.settings(), modifier.provider());
}

template <typename Modifier> std::shared_ptr<const Modifier> heldCopy(const Modifier& modifier)
{
    // The view may outlive the modifier value, so its handlers hold a copy.
    return std::make_shared<const Modifier>(modifier);
}

} // namespace

bool OnAppearEventModifier::isApplicable() const
{
    return !resolvedValue(&ViewData::onAppearActions).empty();
}

View OnAppearEventModifier::body(const View& content) const
{
    return content.onAppear([self = heldCopy(*this)] { runResolved(*self, &ViewData::onAppearActions); });
}

bool OnDisappearEventModifier::isApplicable() const
{
    return !resolvedValue(&ViewData::onDisappearActions).empty();
}

View OnDisappearEventModifier::body(const View& content) const
{
    return content.onDisappear([self = heldCopy(*this)] { runResolved(*self, &ViewData::onDisappearActions); });
}

bool OnSessionResetEventModifier::isApplicable() const
{
    return !resolvedValue(&ViewData::onSessionResetActions).empty();
}

View OnSessionResetEventModifier::body(const View& content) const
{
    auto resets = platform::NotificationCenter::defaultCenter().publisher(std::string(userSessionResetNotification));
    return receiving(content, std::string(userSessionResetNotification), std::move(resets),
        std::function<void(const platform::Notification&)>([self = heldCopy(*this)](const platform::Notification&) {
            runResolved(*self, &ViewData::onSessionResetActions);
        }));
}

bool UserEventOnScrollModifier::isApplicable() const
{
    return firstUserEvent(*this, UserEventTrigger::scrolled).has_value();
}

View UserEventOnScrollModifier::body(const View& content) const
{
    return modifierView("UserEventOnScrollModifier", content,
        [self = heldCopy(*this)](platform::ui::BodyContext& context, const View& content) {
            const auto viewHasAppeared = context.state<bool>(false).binding();
            return watchingGlobalFrame(content, [self, viewHasAppeared](const platform::ui::Rect& frame) {
                self->checkPosition(frame.minY(), viewHasAppeared);
            });
        });
}

void UserEventOnScrollModifier::checkPosition(double minY, const platform::ui::Binding<bool>& viewHasAppeared) const
{
    const AnimationInfo& animation = data().animationInfo();
    if (animation.scrollFromBottomIsInteractive)
        return;
    const double threshold = animation.scrollFromBottomThreshold;
    if (minY >= threshold + 10)
        markAppeared(viewHasAppeared);
    else if (minY > threshold && !viewHasAppeared.get())
        platform::ui::withAnimation([&] { markAppeared(viewHasAppeared); });
}

void UserEventOnScrollModifier::markAppeared(const platform::ui::Binding<bool>& viewHasAppeared) const
{
    const bool hadAppeared = viewHasAppeared.get();
    viewHasAppeared.set(true);
    if (hadAppeared || !viewHasAppeared.get())
        return;
    if (const auto event = firstUserEvent(*this, UserEventTrigger::scrolled))
        AnalyticsStub::track(*event, data(), contentProvider());
}

} // namespace vitrane::ui
