#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace vitrane::core {

// The names of the common request headers of the back end.
struct QVXHeader {
    QVXHeader() = delete;
    static constexpr std::string_view accessKey = "X-Vastel-Client-Access-Key";
    static constexpr std::string_view appID = "X-Vastel-Client-App-ID";
    static constexpr std::string_view appName = "X-Vastel-Client-App-Name";
    static constexpr std::string_view appVersion = "X-Vastel-Client-App-Version";
    // The name of the multipart form part carrying an uploaded file, not a header.
    static constexpr std::string_view assetFile = "X-Vastel-Client-Asset-File";
    static constexpr std::string_view qvxToken = "X-Vastel-Client-QVX-Token";
    static constexpr std::string_view deviceID = "X-Vastel-Client-Device-ID";
    static constexpr std::string_view deviceType = "X-Vastel-Client-Device-Type";
    static constexpr std::string_view sandbox = "X-Vastel-Client-Sandbox";
    static constexpr std::string_view serialNumber = "X-Vastel-Client-Device-Serial-Number";
    static constexpr std::string_view storeNumber = "X-Vastel-Client-Store-Number";
    static constexpr std::string_view timestamp = "X-Vastel-Client-Timestamp";
    static constexpr std::string_view transactionID = "X-Vastel-Txn-ID";
};

// Posted with a remote notification's payload when one is presented.
inline constexpr std::string_view remotePushNotificationReceived = "Core.remotePushNotificationReceived";

// The core's resource folder and where it is looked for.
inline constexpr std::string_view coreResourceBundleName = "VitraneCore_VitraneCore.bundle";
// Names a folder that holds the resource folder (for tests and relocated installs).
inline constexpr std::string_view coreResourceBundleOverride = "VITRANE_CORE_RESOURCES";

// The first candidate folder holding a "VitraneCore_VitraneCore.bundle" folder; candidates that
// are not folders are skipped, and so is a bundle name that is not a folder.
std::optional<std::filesystem::path> findCoreResourceBundle(const std::vector<std::filesystem::path>& candidates);

// The core's resource folder looked for as below, or nothing (no message) when it is not there.
std::optional<std::filesystem::path> findInstalledCoreResourceBundle();

// The core's resource folder, found once on first use: under the folder the override variable
// names (only an existing folder counts), next to the executable, then in the install prefix's
// share folder. Not finding it is an installation fault: the process stops.
const std::filesystem::path& coreResourceBundle();

} // namespace vitrane::core
