#pragma once

#include <string>

namespace platform {
class UserDefaults;
}

namespace vitrane::app {

// What the application does once launching has finished.
struct SharedAppDelegate {
    // Records the running version under "appVersionNumber" (always, before comparing) and tells
    // analytics of a first launch ("isFirstLaunch") or a changed version ("appVersionChanged");
    // the same version sends nothing.
    static void postAppVersionAnalytics(const std::string& currentVersion, platform::UserDefaults& defaults);
};

} // namespace vitrane::app
