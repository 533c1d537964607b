#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vitrane::app {

class DemodInterface;

// The application group whose container holds the translation files and whose defaults the
// session shares with the application's extension.
inline constexpr std::string_view applicationGroupIdentifier = "group.com.vastel.ozt.VitraneApp";
// The base of the application folders inside the Documents folder.
inline constexpr std::string_view persistentDataFolderName = "PLNPersistentData";

// The folders in which everything kept between runs lies, in this order.
enum class AppFolder {
    packages,
    packagesBackup,
    packagesStaging,
    logs,
    logsEvents,
    logsAnalytics,
    logsFlushed,
    logsSystemError,
    logsSysreport,
    videos,
    videosCurrent,
    videosFallback,
    previews,
    bridge,
    testPackage,
};

// The folder's path below the base ("logs/events" names a nested folder).
std::string_view subPath(AppFolder folder);

// The folder's address; creates nothing, caches nothing. With inCaches, below the user's cache
// folder. Otherwise below Documents/"PLNPersistentData", or, on a device that a
// device-management service manages, below the data folder the daemon names (asked on every
// call, which may wait for the service); when the daemon cannot name it, one error line is
// logged and the Documents base is kept.
std::filesystem::path vitraneURL(AppFolder folder, bool inCaches = false);
// The same, asking the given daemon bridge.
std::filesystem::path vitraneURL(AppFolder folder, bool inCaches, DemodInterface& demod);

// The installed package: the first usable package folder of the current "packages" folder by
// name; nothing when there is none or the folder cannot be listed (not logged).
std::optional<std::filesystem::path> installedPackageURL();
// The same in the older layout's "packages" folder directly inside the Documents folder.
std::optional<std::filesystem::path> legacyInstalledPackageURL();
// The test package: the local archive that the standard default "pacakgeURL" names (a "file:"
// URL) unzipped, safely and replacing what is there, into the "testPackage" folder, and the first
// package folder there in listing order, manifest unchecked. Nothing when the default is absent,
// is no URL or no local file, the archive does not unzip, or it holds no package folder.
std::optional<std::filesystem::path> testPackageURL();

} // namespace vitrane::app
