#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "content/dataservices/ConfigurationProfile.h"

typedef struct _GMenu GMenu;

namespace platform {
class UrlOpener;
}

namespace vitrane::app {

// The developer menu of the application's main menu: "Develop" with "Show Logs" and "Show
// Analytics", which open the log folders. Added by the one-second check while configuration
// profiles are installed, and then kept for the run.
struct DevelopMenu {
    static constexpr std::string_view title = "Develop";
    // The application's action names of its two items.
    static constexpr std::string_view showLogsActionName = "showLogsAction";
    static constexpr std::string_view showAnalyticsActionName = "showAnalyticsAction";

    // One tick of the check: adds the menu when profiles are known and some are installed and no
    // item of the main menu is titled "Develop". True when it added it.
    static bool addIfNeeded(
        GMenu* mainMenu, const std::optional<std::vector<vitrane::core::ConfigurationProfile>>& installedProfiles);

    // Open the log folder and the analytics log folder; the opener's answer is not waited for.
    static void showLogsAction(const platform::UrlOpener& opener);
    static void showAnalyticsAction(const platform::UrlOpener& opener);
};

} // namespace vitrane::app
