#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/program/UserNotificationCenter.h"

namespace platform {
class UserDefaults;
}

namespace vitrane::core {
class NetworkRequestManager;
}

namespace vitrane::app {

class Lifecycle;
class StoreManager;

// What the application does once launching has finished, with the lifecycle and the managers the
// application assembly gave it, and the delegate of the user-notification centre.
class SharedAppDelegate final : public UserNotificationCenter::Delegate,
                                public std::enable_shared_from_this<SharedAppDelegate> {
public:
    struct Collaborators {
        // The program's lifecycle; null in tests of the delegate alone.
        std::shared_ptr<Lifecycle> lifecycle;
        std::shared_ptr<platform::UserDefaults> userDefaults;
        std::shared_ptr<UserNotificationCenter> notificationCenter;
        // The application's short version.
        std::string version;
        // The store list's manager, kept for the application's life; without one no store list is
        // asked for.
        std::shared_ptr<StoreManager> storeManager;
        // Makes a request manager of its own for each of the binding-browser and image services;
        // without one they are left as they are.
        std::function<std::shared_ptr<vitrane::core::NetworkRequestManager>()> makeServiceRequestManager;
    };
    explicit SharedAppDelegate(Collaborators collaborators);

    // Nothing sets it yet; read by the idle handling.
    bool invokedIdleBySystem = false;

    const std::shared_ptr<Lifecycle>& lifecycle() const { return collaborators_.lifecycle; }

    // Once, when launching has finished: the version analytics, "appDidLaunch", request managers
    // of their own for the binding-browser and image services, the notification category and
    // this delegate on the notification centre; then the store list is asked for, once, so the
    // store search has its stores.
    void didFinishLaunching();

    const std::shared_ptr<StoreManager>& storeManager() const { return collaborators_.storeManager; }

    // Records the running version under "appVersionNumber" (always, before comparing) and tells
    // analytics of a first launch ("isFirstLaunch") or a changed version ("appVersionChanged");
    // the same version sends nothing.
    static void postAppVersionAnalytics(const std::string& currentVersion, platform::UserDefaults& defaults);

    static constexpr std::string_view personalizedCompareCategory = "PERSONALIZED_COMPARE";

    // A notification presented while the application runs is announced as
    // "Core.remotePushNotificationReceived" with its user info, and shown as banner, listed and
    // sounded.
    void willPresent(const UserNotificationCenter::Request& request, std::function<void(unsigned)> completion) override;
    void didReceive(const UserNotificationCenter::Request& request, std::function<void()> completion) override;

private:
    Collaborators collaborators_;
};

} // namespace vitrane::app
