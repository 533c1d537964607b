#include "app/program/SharedAppDelegate.h"

#include "app/server/AnalyticsEvents.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"

namespace vitrane::app {

void SharedAppDelegate::postAppVersionAnalytics(const std::string& currentVersion, platform::UserDefaults& defaults)
{
    using foundation::logging::Log;
    const auto previous = defaults.stringForKey("appVersionNumber");
    defaults.set("appVersionNumber", currentVersion);
    if (!previous) {
        Log::info("App launch first time");
        AnalyticsEvents::shared()->logEvent("isFirstLaunch", "app-lifecycle", {});
    } else if (*previous == currentVersion) {
        Log::info("Same app version");
    } else {
        Log::info("App version is different");
        AnalyticsEvents::shared()->logEvent("appVersionChanged", "app-lifecycle", {});
    }
}

} // namespace vitrane::app
