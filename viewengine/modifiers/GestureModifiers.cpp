#include "viewengine/modifiers/GestureModifiers.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "viewengine/actions/Action.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/modifiers/PublisherReceiver.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/ViewDataOptions.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

using platform::ui::View;

std::optional<UserEvent> firstUserEvent(const QVModifier& modifier, UserEventTrigger trigger)
{
    const std::vector<UserEvent> events = modifier.resolvedValue(&ViewData::userEvents);
    const auto found = std::find_if(
        events.begin(), events.end(), [trigger](const UserEvent& e) { return e.eventTrigger == trigger; });
    return found == events.end() ? std::nullopt : std::optional<UserEvent>(*found);
}

GestureForDataModifier::GestureForDataModifier(std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider, bool embeddedInMenu)
    : QVModifierWithSettings(std::move(settings), std::move(data), std::move(contentProvider))
    , embeddedInMenu_(embeddedInMenu)
{
}

bool GestureForDataModifier::isApplicable() const
{
    if (resolvedValue(&ViewData::actions).empty())
        return false;
    if (data().viewType() == ViewType::picker)
        return false;
    return !isPlainButton(data());
}

void GestureForDataModifier::performTapAction() const
{
    // Actions need the page's store and content to run at all.
    if (settings() && provider())
        performActions(resolvedValue(&ViewData::actions), settings(), provider());
}

View GestureForDataModifier::body(const View& content) const
{
    // The view may outlive this modifier value, so the handlers hold a copy of it.
    auto self = std::make_shared<GestureForDataModifier>(*this);
    View tappable = content.simultaneousTapGesture([self] { self->performTapAction(); });
    if (!settings())
        return tappable;
    return receiving(tappable, "axEscapeGesturePublisher", settings()->axEscapeGesturePublisher,
        std::function<void(const std::string&)>([self](const std::string& key) {
            if (key == self->data().statePropertyKey())
                self->performTapAction();
        }));
}

std::optional<UserEvent> TapUserEventModifier::tapEvent() const
{
    return firstUserEvent(*this, UserEventTrigger::tapped);
}

bool TapUserEventModifier::isApplicable() const
{
    return data().viewType() != ViewType::button && tapEvent().has_value();
}

View TapUserEventModifier::body(const View& content) const
{
    auto self = std::make_shared<TapUserEventModifier>(*this);
    return content.simultaneousTapGesture([self] {
        if (const auto event = self->tapEvent())
            AnalyticsStub::track(*event, self->data(), self->contentProvider());
    });
}

} // namespace vitrane::ui
