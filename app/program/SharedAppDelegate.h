#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/program/UserNotificationCenter.h"

namespace platform {
class UserDefaults;
}

namespace vitrane::app {

class Lifecycle;
class StoreManager;

// What the application does once launching has finished, the owner of the one lifecycle and the
// delegate of the user-notification centre.
class SharedAppDelegate final : public UserNotificationCenter::Delegate,
                                public std::enable_shared_from_this<SharedAppDelegate> {
public:
    struct Collaborators {
        // Launches the lifecycle at the first read of lifecycle().
        std::function<std::shared_ptr<Lifecycle>()> makeLifecycle;
        std::shared_ptr<platform::UserDefaults> userDefaults;
        std::shared_ptr<UserNotificationCenter> notificationCenter;
        // The application's short version.
        std::string version;
        // The store list's manager, kept for the application's life; when none is given, one made
        // when launching has finished, sending through the lifecycle's request manager.
        std::shared_ptr<StoreManager> storeManager;
    };
    explicit SharedAppDelegate(Collaborators collaborators);

    // Nothing sets it yet; read by the idle handling.
    bool invokedIdleBySystem = false;

    // Made at the first read, then the same one.
    const std::shared_ptr<Lifecycle>& lifecycle();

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
    std::shared_ptr<Lifecycle> lifecycle_;
};

} // namespace vitrane::app
