#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vitrane::ui {

class ContentProvider;
class ViewData;
struct EventValue;
struct UserEvent;

// Views and view models that report what the shopper does adopt this and track through it; every
// operation ends in AnalyticsStub::track. Values are added to a copy: the caller's event stays
// as it was.
class Interactable {
public:
    void trackUserEvent(const UserEvent& event, const ViewData& viewData, const ContentProvider& contentProvider) const;
    // Each entry, as a value without a binding, replaces the value of its name or is appended.
    void trackUserEvent(const UserEvent& event, const std::map<std::string, std::string>& addingValues,
        const ViewData& viewData, const ContentProvider& contentProvider) const;
    // The same with values, in list order.
    void trackUserEvent(const UserEvent& event, const std::vector<EventValue>& values, const ViewData& viewData,
        const ContentProvider& contentProvider) const;
    void trackUserEvent(const UserEvent& event, const EventValue& value, const ViewData& viewData,
        const ContentProvider& contentProvider) const;
    // The page state's previous page name; "default" when there is none.
    void trackPageLoad(const std::optional<std::string>& previousPage, const ViewData& viewData,
        const ContentProvider& contentProvider) const;

protected:
    Interactable() = default;
    ~Interactable() = default;
};

// Launches an application outside the kiosk; nothing in the engine implements or calls it yet.
class ExternalAppLaunchable {
public:
    virtual ~ExternalAppLaunchable();
    // The application named by its identifier; whether it could be launched.
    virtual bool launchExternalApp(std::string_view applicationIdentifier) = 0;
};

struct ExternalAppManager {
    ExternalAppManager() = delete;

    // Empty until someone sets it.
    static std::shared_ptr<ExternalAppLaunchable> launcher();
    static void setLauncher(std::shared_ptr<ExternalAppLaunchable> launcher);
};

} // namespace vitrane::ui
