#include "viewengine/analytics/Event.h"

namespace vitrane::ui {

Event::~Event() = default;
EventTracker::~EventTracker() = default;

WebKitEvent::WebKitEvent(
    std::string eventType, std::string eventName, const std::map<std::string, std::string>& eventValues)
    : eventType_(std::move(eventType))
    , eventName_(std::move(eventName))
{
    for (const auto& [name, value] : eventValues)
        eventValues_.push_back({name, value, {}});
}

void WebKitEvent::setEventValue(const EventValue& value)
{
    vitrane::ui::setEventValue(eventValues_, value);
}

} // namespace vitrane::ui
