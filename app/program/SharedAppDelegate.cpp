#include "app/program/SharedAppDelegate.h"

#include "app/ports/AnalyticsEvents.h"
#include "app/store/StoreManager.h"
#include "content/assets/ImageService.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/QVXHeader.h"
#include "content/bindingbrowser/BindingBrowserService.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"

namespace vitrane::app {

using foundation::logging::Log;

namespace {

std::string describeUserInfo(const platform::UserInfo& userInfo)
{
    std::string text = "[";
    for (const auto& [key, value] : userInfo) {
        if (text.size() > 1)
            text += ", ";
        text += key;
        if (const auto* string = std::any_cast<std::string>(&value))
            text += ": " + *string;
    }
    return text + "]";
}

} // namespace

SharedAppDelegate::SharedAppDelegate(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
{
    if (!collaborators_.userDefaults)
        collaborators_.userDefaults = platform::UserDefaults::standard();
    if (!collaborators_.notificationCenter)
        collaborators_.notificationCenter = UserNotificationCenter::current();
}

void SharedAppDelegate::didFinishLaunching()
{
    postAppVersionAnalytics(collaborators_.version, *collaborators_.userDefaults);
    if (auto analytics = AnalyticsEvents::shared())
        analytics->logEvent("app-lifecycle", "appDidLaunch", {});

    // The services' own request managers, apart from the lifecycle's (the assembly's).
    if (const auto& make = collaborators_.makeServiceRequestManager) {
        vitrane::core::BindingBrowserService::shared()->configure(make(), nullptr);
        vitrane::core::ImageService::shared()->configure(make(), nullptr);
    }

    collaborators_.notificationCenter->setNotificationCategories({std::string(personalizedCompareCategory)});
    collaborators_.notificationCenter->setDelegate(shared_from_this());

    // The store search window shows this list; nothing else asks for it.
    if (collaborators_.storeManager)
        collaborators_.storeManager->fetchAllStores();
}

void SharedAppDelegate::postAppVersionAnalytics(const std::string& currentVersion, platform::UserDefaults& defaults)
{
    const auto previous = defaults.stringForKey("appVersionNumber");
    defaults.set("appVersionNumber", currentVersion);
    if (!previous) {
        Log::info("App launch first time");
        AnalyticsEvents::shared()->logEvent("app-lifecycle", "isFirstLaunch", {});
    } else if (*previous == currentVersion) {
        Log::info("Same app version");
    } else {
        Log::info("App version is different");
        AnalyticsEvents::shared()->logEvent("app-lifecycle", "appVersionChanged", {});
    }
}

void SharedAppDelegate::willPresent(
    const UserNotificationCenter::Request& request, std::function<void(unsigned)> completion)
{
    Log::debug([&] {
        return "Will present user notification: " + request.identifier + " trigger: " + request.trigger.value_or("nil");
    });
    Log::debug([&] {
        return "User notification category: " + request.categoryIdentifier
            + " userInfo: " + describeUserInfo(request.userInfo);
    });
    platform::NotificationCenter::defaultCenter().post(std::string(vitrane::core::remotePushNotificationReceived),
        platform::AnyObject::unowned(this), request.userInfo);
    completion(UserNotificationCenter::banner | UserNotificationCenter::list | UserNotificationCenter::sound);
}

void SharedAppDelegate::didReceive(const UserNotificationCenter::Request& request, std::function<void()> completion)
{
    Log::debug([&] {
        return "Received user notification: " + request.identifier + " trigger: " + request.trigger.value_or("nil");
    });
    completion();
}

} // namespace vitrane::app
