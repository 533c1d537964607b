#include "viewengine/analytics/AnalyticsStub.h"

#include "viewengine/analytics/Event.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/text/FormattedText.h"
#include "viewengine/text/StringOperations.h"

namespace vitrane::ui {

AnalyticsStub& AnalyticsStub::shared()
{
    static AnalyticsStub instance;
    return instance;
}

std::shared_ptr<EventTracker> AnalyticsStub::tracker() const
{
    std::lock_guard lock(mutex_);
    return tracker_.lock();
}

void AnalyticsStub::setTracker(const std::shared_ptr<EventTracker>& tracker)
{
    std::lock_guard lock(mutex_);
    tracker_ = tracker;
}

std::set<std::string> AnalyticsStub::blockedEventNames() const
{
    std::lock_guard lock(mutex_);
    return {blockedEventNames_.begin(), blockedEventNames_.end()};
}

void AnalyticsStub::setBlockedEventNames(std::set<std::string> names)
{
    std::lock_guard lock(mutex_);
    blockedEventNames_ = {std::make_move_iterator(names.begin()), std::make_move_iterator(names.end())};
}

void AnalyticsStub::enableEvent(const UserEvent& event)
{
    enableEvent(event.eventName());
}

void AnalyticsStub::disableEvent(const UserEvent& event)
{
    disableEvent(event.eventName());
}

void AnalyticsStub::enableEvent(std::string_view name)
{
    std::lock_guard lock(mutex_);
    if (const auto found = blockedEventNames_.find(name); found != blockedEventNames_.end())
        blockedEventNames_.erase(found);
}

void AnalyticsStub::disableEvent(std::string_view name)
{
    std::lock_guard lock(mutex_);
    blockedEventNames_.emplace(name);
}

bool AnalyticsStub::isBlocked(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    return blockedEventNames_.contains(name);
}

void AnalyticsStub::track(const UserEvent& event, const ViewData& viewData, const ContentProvider& contentProvider)
{
    auto& stub = shared();
    if (stub.isBlocked(event.eventName()))
        return;
    UserEvent completed = event;
    completed.setEventValue({"eventGroup", event.eventGroup, {}});
    for (auto& value : completed.eventValues) {
        if (!value.bindingIdentifier.empty())
            value.value = plainText(contentProvider, value.bindingIdentifier, viewData);
    }
    // Storing the filled name finds its tokens again.
    completed.setEventName(
        replacingTokenBindings(completed.eventNameTokens, completed.eventName(), viewData, contentProvider, true));
    if (const auto tracker = stub.tracker())
        tracker->track(TrackedUserEvent(completed));
}

void AnalyticsStub::trackPageLoad(
    const std::string& previousPage, const ViewData& viewData, const ContentProvider& contentProvider)
{
    UserEvent event;
    event.eventTrigger = UserEventTrigger::tapped;
    event.eventType = "Page Load";
    event.setEventName("Page Load");
    event.eventValues = {{"previousPage", previousPage, {}}};
    track(event, viewData, contentProvider);
}

} // namespace vitrane::ui
