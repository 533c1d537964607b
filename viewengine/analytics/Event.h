#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "viewengine/node/UserEvent.h"

namespace vitrane::ui {

// What a tracker receives of any event: its type, name and values.
class Event {
public:
    virtual ~Event();
    virtual std::string_view eventType() const = 0;
    virtual std::string_view eventName() const = 0;
    virtual const std::vector<EventValue>& eventValues() const = 0;
    // The whole user event, for trackers that need its trigger or group; null for other events.
    virtual const UserEvent* userEvent() const { return nullptr; }
};

// A user event as a tracker sees it; refers to the event, which must outlive it.
class TrackedUserEvent final : public Event {
public:
    explicit TrackedUserEvent(const UserEvent& event)
        : event_(event)
    {
    }
    std::string_view eventType() const override { return event_.eventType; }
    std::string_view eventName() const override { return event_.eventName(); }
    const std::vector<EventValue>& eventValues() const override { return event_.eventValues; }
    const UserEvent* userEvent() const override { return &event_; }

private:
    const UserEvent& event_;
};

// An analytics event reported by web content; never blocked nor resolved against content.
class WebKitEvent final : public Event {
public:
    WebKitEvent() = default;
    // Each entry becomes a value with an empty binding identifier.
    WebKitEvent(std::string eventType, std::string eventName, const std::map<std::string, std::string>& eventValues);

    std::string_view eventType() const override { return eventType_; }
    std::string_view eventName() const override { return eventName_; }
    const std::vector<EventValue>& eventValues() const override { return eventValues_; }

    // As UserEvent::setEventValue: the value of that name is updated, or the value appended.
    void setEventValue(const EventValue& value);

private:
    std::string eventType_;
    std::string eventName_;
    std::vector<EventValue> eventValues_;
};

// Receives finished events. The analytics front holds its tracker weakly.
class EventTracker {
public:
    virtual ~EventTracker();
    virtual void track(const Event& event) = 0;
};

// The settable fields of a finished analytics record, which the host fills before it writes.
template <typename T>
concept AnalyticsEvent = std::same_as<decltype(T::eventName), std::string> && std::same_as<decltype(T::sessionID),
    std::string> && std::same_as<decltype(T::isSimulator), bool> && std::same_as<decltype(T::zudAddress),
    std::string> && std::same_as<decltype(T::productName), std::string> && std::same_as<decltype(T::productType),
    std::string> && std::same_as<decltype(T::serialNumber), std::string> && std::same_as<decltype(T::storeNumber),
    std::string> && std::same_as<decltype(T::timestamp), std::int64_t> && std::same_as<decltype(T::timeZone),
    std::string>;

} // namespace vitrane::ui
