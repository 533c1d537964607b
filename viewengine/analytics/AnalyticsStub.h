#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace vitrane::ui {

class ContentProvider;
class EventTracker;
class ViewData;
struct UserEvent;

// The one way the engine's events reach the host's tracker. It drops blocked events, completes
// the others from content and hands them over synchronously; it keeps nothing of an event.
// The block list and the tracker survive a session reset.
class AnalyticsStub {
public:
    static AnalyticsStub& shared();

    // Not kept alive: once the host lets its tracker go, events are dropped.
    std::shared_ptr<EventTracker> tracker() const;
    void setTracker(const std::shared_ptr<EventTracker>& tracker);

    std::set<std::string> blockedEventNames() const;
    void setBlockedEventNames(std::set<std::string> names);
    void enableEvent(const UserEvent& event);
    void disableEvent(const UserEvent& event);
    void enableEvent(std::string_view name);
    void disableEvent(std::string_view name);
    bool isBlocked(std::string_view name) const;

    // Unless the event's name (as stored, tokens unfilled) is blocked: on a copy, sets the value
    // "eventGroup" to the group, replaces values bound to content by their plain text, fills the
    // name's tokens from content, and hands the copy to the tracker, if one is alive.
    static void track(const UserEvent& event, const ViewData& viewData, const ContentProvider& contentProvider);
    // A "Page Load" event (trigger tapped) with the one value "previousPage", tracked as above.
    static void trackPageLoad(
        const std::string& previousPage, const ViewData& viewData, const ContentProvider& contentProvider);

    AnalyticsStub(const AnalyticsStub&) = delete;
    AnalyticsStub& operator=(const AnalyticsStub&) = delete;

private:
    AnalyticsStub() = default;

    mutable std::mutex mutex_;
    std::weak_ptr<EventTracker> tracker_;
    std::set<std::string, std::less<>> blockedEventNames_;
};

} // namespace vitrane::ui
