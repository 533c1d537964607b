#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class UrlOpener;
}

namespace vitrane::app {

// The address of the location privacy settings the General tab's button asks the desktop to open.
inline constexpr std::string_view locationSettingsAddress
    = "x-vastel.systempreferences:com.vastel.preference.security?Privacy_LocationServices";

// How the location settings are reached: the address through the desktop's handler of its
// scheme, else the desktop's own location settings panel, started as a program with a fixed list
// of arguments (never through a shell).
struct LocationSettingsOpener {
    // The desktop's handlers (platform::UrlOpener::system()) when null.
    std::shared_ptr<const platform::UrlOpener> urls;
    // The panel's program, looked up in the folders of `searchPath` (the process's PATH when
    // none), and its arguments.
    std::string panelProgram = "gnome-control-center";
    std::vector<std::string> panelArguments = {"location"};
    std::optional<std::string> searchPath;
};

enum class LocationSettingsOutcome { openedAddress, startedPanel, nothing };

// Opens the location settings as above. The panel is started detached, its output discarded;
// without a handler for the address and without the panel nothing happens. Main thread.
LocationSettingsOutcome openLocationSettings(const LocationSettingsOpener& opener = {});

} // namespace vitrane::app
