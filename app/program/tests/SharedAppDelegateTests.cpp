#include <gtest/gtest.h>

#include <mutex>

#include "app/ports/AnalyticsEvents.h"
#include "app/program/SharedAppDelegate.h"
#include "app/store/StoreManager.h"
#include "content/backend/QVXHeader.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "testsupport/TempFolder.h"

using namespace vitrane::app;

namespace {

struct RecordedAnalytics final : AnalyticsEvents {
    std::mutex mutex;
    std::vector<std::string> types;
    void logEvent(const std::string& type, const std::string& name, const Values&) override
    {
        const std::lock_guard lock(mutex);
        types.push_back(type + " " + name);
    }
};

// Counts the requests for the store list instead of sending them.
struct CountingStoreManager final : StoreManager {
    CountingStoreManager()
        : StoreManager(Collaborators{})
    {
    }
    void fetchAllStores() override { ++fetches; }
    int fetches = 0;
};

} // namespace

TEST(SharedAppDelegate, VersionAnalyticsTellFirstLaunchAndChangedVersionOnly)
{
    testsupport::TempFolder folder("app-version");
    platform::UserDefaults defaults("standard", folder.path());
    auto analytics = std::make_shared<RecordedAnalytics>();
    AnalyticsEvents::setShared(analytics);

    SharedAppDelegate::postAppVersionAnalytics("1.0", defaults);
    SharedAppDelegate::postAppVersionAnalytics("1.0", defaults);
    SharedAppDelegate::postAppVersionAnalytics("1.1", defaults);
    AnalyticsEvents::setShared(nullptr);

    EXPECT_EQ(
        analytics->types, (std::vector<std::string>{"app-lifecycle isFirstLaunch", "app-lifecycle appVersionChanged"}));
    EXPECT_EQ(defaults.stringForKey("appVersionNumber"), "1.1");
}

TEST(SharedAppDelegate, PresentedNotificationIsAnnouncedWithItsUserInfoAndShownInFull)
{
    testsupport::TempFolder folder("app-notifications");
    auto center = UserNotificationCenter::current();
    SharedAppDelegate::Collaborators collaborators;
    collaborators.userDefaults = std::make_shared<platform::UserDefaults>("standard", folder.path());
    collaborators.notificationCenter = center;
    collaborators.version = "1.0";
    auto delegate = std::make_shared<SharedAppDelegate>(std::move(collaborators));
    delegate->didFinishLaunching();
    EXPECT_EQ(center->notificationCategories(), std::vector<std::string>{"PERSONALIZED_COMPARE"});

    std::vector<std::string> announced;
    auto observation = platform::NotificationCenter::defaultCenter().observe(
        std::string(vitrane::core::remotePushNotificationReceived), {}, std::nullopt,
        [&](const platform::Notification& notification) {
            EXPECT_EQ(notification.object.get<SharedAppDelegate>(), delegate.get());
            announced.push_back(notification.string("productID").value_or("none"));
        });
    UserNotificationCenter::Request request;
    request.identifier = "compare-1";
    request.categoryIdentifier = "PERSONALIZED_COMPARE";
    request.userInfo["productID"] = std::string("P100%");
    unsigned options = 0;
    int completions = 0;
    delegate->willPresent(request, [&](unsigned chosen) {
        options = chosen;
        ++completions;
    });
    delegate->didReceive(request, [&] { ++completions; });
    center->setDelegate(nullptr);

    EXPECT_EQ(announced, std::vector<std::string>{"P100%"});
    EXPECT_EQ(options, UserNotificationCenter::banner | UserNotificationCenter::list | UserNotificationCenter::sound);
    EXPECT_EQ(completions, 2);
}

// The store search window shows the list fetched here: asked for once, when launching has finished.
TEST(SharedAppDelegate, FinishingLaunchingAsksForTheStoreListOnce)
{
    testsupport::TempFolder folder("app-stores");
    auto stores = std::make_shared<CountingStoreManager>();
    SharedAppDelegate::Collaborators collaborators;
    collaborators.userDefaults = std::make_shared<platform::UserDefaults>("standard", folder.path());
    collaborators.notificationCenter = UserNotificationCenter::current();
    collaborators.version = "1.0";
    collaborators.storeManager = stores;
    auto delegate = std::make_shared<SharedAppDelegate>(std::move(collaborators));
    EXPECT_EQ(stores->fetches, 0);
    delegate->didFinishLaunching();
    UserNotificationCenter::current()->setDelegate(nullptr);
    EXPECT_EQ(stores->fetches, 1);
    EXPECT_EQ(delegate->storeManager(), stores);
}
