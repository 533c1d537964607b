#include <gtest/gtest.h>

#include <mutex>

#include "app/program/SharedAppDelegate.h"
#include "app/server/AnalyticsEvents.h"
#include "platform/defaults/UserDefaults.h"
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
        analytics->types, (std::vector<std::string>{"isFirstLaunch app-lifecycle", "appVersionChanged app-lifecycle"}));
    EXPECT_EQ(defaults.stringForKey("appVersionNumber"), "1.1");
}
