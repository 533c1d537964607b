#include "app/program/SharedAppDelegate.h"

#include "app/lifecycle/Lifecycle.h"
#include "app/ports/AnalyticsEvents.h"
#include "app/server/QVXEndpointAdapter.h"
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

const std::shared_ptr<Lifecycle>& SharedAppDelegate::lifecycle()
{
    if (!lifecycle_ && collaborators_.makeLifecycle)
        lifecycle_ = collaborators_.makeLifecycle();
    return lifecycle_;
}

void SharedAppDelegate::didFinishLaunching()
{
    postAppVersionAnalytics(collaborators_.version, *collaborators_.userDefaults);
    if (auto analytics = AnalyticsEvents::shared())
        analytics->logEvent("app-lifecycle", "appDidLaunch", {});

    // Two managers of their own, apart from the lifecycle's: the services' requests never share
    // a queue with the launch's. They trust the roots the lifecycle's requests trust (outside
    // production, the deployment's too).
    const auto& root = lifecycle();
    if (root && root->configuration()) {
        auto requestManager = [&] {
            QVXEndpointAdapter::Collaborators adapter;
            adapter.configuration = root->configuration();
            adapter.session = root->session();
            auto endpointAdapter = std::make_shared<QVXEndpointAdapter>(std::move(adapter));
            if (!root->networkManager())
                return vitrane::core::NetworkRequestManager::make(std::move(endpointAdapter), 120);
            auto session = root->networkManager()->session()->configuration();
            session.timeoutIntervalForRequest = 120;
            auto cache = endpointAdapter->urlCache().value_or(vitrane::core::URLCache::shared());
            return vitrane::core::NetworkRequestManager::make(std::move(endpointAdapter), std::move(session), cache);
        };
        vitrane::core::BindingBrowserService::shared()->configure(requestManager(), nullptr);
        vitrane::core::ImageService::shared()->configure(requestManager(), nullptr);
    }

    collaborators_.notificationCenter->setNotificationCategories({std::string(personalizedCompareCategory)});
    collaborators_.notificationCenter->setDelegate(shared_from_this());

    // The store search window shows this list; nothing else asks for it. The manager reads the
    // lifecycle's request manager at each request.
    if (!collaborators_.storeManager)
        collaborators_.storeManager = std::make_shared<StoreManager>(StoreManager::Collaborators{
            [weak = weak_from_this()]() -> std::shared_ptr<vitrane::core::NetworkRequestManager> {
                const auto self = weak.lock();
                const auto root = self ? self->lifecycle() : nullptr;
                return root ? root->networkManager() : nullptr;
            },
            nullptr});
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
