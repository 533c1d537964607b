#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/configuration/BaseConfiguration.h"
#include "content/dataservices/ConfigurationProfile.h"
#include "foundation/coding/RawValues.h"
#include "foundation/network/NetworkManager.h"
#include "platform/dispatch/DispatchQueue.h"

namespace platform {
class UserDefaults;
}
namespace vitrane::core {
class NetworkRequestManager;
}

namespace vitrane::app {

// The server environments; one server each.
enum class EnvironmentType { qa, qa2, dev, it, it2, uat, staging, production };

constexpr auto rawValues(EnvironmentType)
{
    return foundation::rawValueTable<EnvironmentType>({{EnvironmentType::qa, "QA"}, {EnvironmentType::qa2, "QA2"},
        {EnvironmentType::dev, "Dev"}, {EnvironmentType::it, "IT"}, {EnvironmentType::it2, "IT2"},
        {EnvironmentType::uat, "UAT"}, {EnvironmentType::staging, "Staging"}, {EnvironmentType::production, "PROD"}});
}

// "https://" and the text at "Environments.<raw value>.host". This program knows no server of
// its own: an environment whose host is not configured as a text has no base URL.
std::optional<std::string> baseURL(EnvironmentType environment, const ConfigurationGetValueProtocol& configuration);
// The staff sign-on page of the environment: the text at "Environments.<raw value>.signOnURL", a
// whole "https://" address. No address is built in: nothing when it is not configured as a
// text, or is not an https address with a host (no fragment).
std::optional<std::string> signOnURL(EnvironmentType environment, const ConfigurationGetValueProtocol& configuration);
// The user of the environment's test sign-on service that automated runs sign on without asking:
// the text at "Environments.<raw value>.signOnTestUserName", 1 to 64 characters of UTF-8 without
// control characters. Never one for production, whatever its entry says.
std::optional<std::string> signOnTestUserName(
    EnvironmentType environment, const ConfigurationGetValueProtocol& configuration);

// Posted (no object) once a fetched configuration is in force.
inline constexpr std::string_view configurationDidChangeNotification = "QVA.configurationDidChange";
// The standard defaults key of the environment chosen in the administration window.
inline constexpr std::string_view selectedEnvironmentKey = "selectedEnvironment";

// A fetch's failure: the request's, a body that is no configuration, or a failed store.
using ConfigurationFetchError = std::variant<foundation::network::TolvarNetworkError, ConfigurationError>;
std::string description(const ConfigurationFetchError& error);

// The application's configuration: the store of "Configuration.plist" (shipped among the
// resources, the server's copy in the packages folder), the installed configuration profiles,
// the server environment of this run and the fetch of the server's configuration.
class Configuration : public BaseConfiguration {
public:
    using Profiles = std::vector<vitrane::core::ConfigurationProfile>;
    using FetchCompletion = std::function<void(std::optional<ConfigurationFetchError>)>;

    struct Settings {
        // The folder of the server copy: the "packages" application folder.
        std::filesystem::path packagesFolder;
        // The folder of the shipped copy; the application's resource folder when not given.
        std::optional<std::filesystem::path> resourcesFolder;
        bool useAppResources = true;
        // Where "selectedEnvironment" is read; the standard defaults when null.
        std::shared_ptr<platform::UserDefaults> defaults;
        // Which profiles are installed (a local check); the certificate manager over the core's
        // resource folder and the system's trust store when empty.
        std::function<Profiles()> profileCheck;
        // The store number of the store saved at bootstrap, when there is one.
        std::function<std::optional<std::string>()> bootstrappedStoreNumber;
        // The environment switch of the administration window (records it and ends the program).
        std::function<void(EnvironmentType)> setEnvironment;
        // The queue fetch results are handled on; the main queue when not given.
        std::optional<platform::DispatchQueue> callbackQueue;
        // Named in log and event texts.
        std::string appVersion;
    };

    explicit Configuration(Settings settings);
    ~Configuration() override;

    // Nothing until the profile check has answered; then the profiles found, possibly none.
    std::optional<Profiles> installedProfiles() const;

    // Runs the profile check, publishes its answer, applies the production rule and submits the
    // load of the stored server copy.
    void refreshInstalledProfiles();
    // The environment of this run, chosen on the first read. The profiles are checked first when
    // they are not yet known: without installed profiles the environment is production.
    EnvironmentType currentEnvironment() const;
    // Switches to production when no profile is installed and the environment is another.
    void enforceProductionWithoutProfiles();
    // A bootstrapped store whose number is one of "SarvoPersistenceStoreNumbers" (default "R095").
    bool isSarvoPersistentStore() const;

    // Fetches the server's configuration ("/api/v1/device/configuration", or the update of a
    // notify UUID) and stores it. Without a base URL for the environment the fetch fails at once
    // and nothing is contacted.
    void fetchAppConfiguration(const std::shared_ptr<vitrane::core::NetworkRequestManager>& manager,
        std::optional<std::string> notifyUUID, FetchCompletion completion);
    // The shared handling of a configuration response, on the callback queue: a JSON object (or
    // the JSON text of one, quoted with escaped quotes) is stored, and only once it is stored is
    // the completion told and "QVA.configurationDidChange" posted.
    void handleConfigurationResponse(
        foundation::network::RequestResult result, std::optional<std::string> assetID, FetchCompletion completion);

    // The object a configuration body holds, or the error.
    static std::variant<Dictionary, ConfigurationError> parseConfigurationBody(std::string_view body);
    // The key table's defaults.
    struct Keys;

private:
    void publishProfiles(const Profiles& profiles);
    Profiles checkProfiles() const;
    std::optional<std::string> selectedEnvironment() const;

    Settings settings_;
    platform::DispatchQueue callbackQueue_;
    mutable std::mutex profilesMutex_;
    std::optional<Profiles> installedProfiles_;
    mutable std::once_flag environmentOnce_;
    mutable EnvironmentType environment_ = EnvironmentType::production;
    std::once_flag baseURLOnce_;
    std::optional<std::string> runBaseURL_;
    std::atomic<bool> reportedMissingServer_{false};
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

// The configuration keys and their defaults.
struct Configuration::Keys {
    static constexpr std::string_view environment = "Environment";
    static constexpr std::string_view sarvoPersistenceStoreNumbers = "SarvoPersistenceStoreNumbers";
    static constexpr std::string_view deviceConfigurationTTLCheckInterval = "DeviceConfigurationTTLCheckInterval";
    static constexpr std::string_view applicationTimeoutInSeconds = "ApplicationTimeoutInSeconds";
    static constexpr std::string_view personalizedComparePollingInterval = "PersonalizedComparePollingInterval";
    static constexpr std::string_view userTrackingUploadDuration = "UserTrackingUploadDuration";
    static constexpr std::string_view shouldTrackHealth = "ShouldTrackHealth";
    static constexpr std::string_view periodicHealthReportFrequency = "TrackHealth.PeriodicHealthReportFrequency";
    static constexpr std::string_view systemEventUploadTimerInterval = "SystemEventUploadTimerInterval";
    static constexpr std::string_view verifyContentTimerInterval = "verifyContentTimerInterval";
    static constexpr std::string_view maximumUpdateDelayTimeInterval = "MaximumUpdateDelayTimeInterval";
    static constexpr std::string_view autoLockTimeoutInterval = "AutoLockTimeoutInterval";
    static constexpr std::string_view shouldBlockDownloadingContentDuringStoreHours
        = "ShouldBlockDownloadingContentDuringStoreHours";
    static constexpr std::string_view shouldBlockDownloadingVideoDuringStoreHours
        = "ShouldBlockDownloadingVideoDuringStoreHours";
    static constexpr std::string_view videoDownloadTimerInterval = "VideoDownloadTimerInterval";
    static constexpr std::string_view quietHoursStoreNumbers = "QuietHoursStoreNumbers";
    static constexpr std::string_view quietHoursStartTime = "QuietHours.StartTime";
    static constexpr std::string_view quietHoursEndTime = "QuietHours.EndTime";
    static constexpr std::string_view storeNormalBeforeOpen = "StoreNormalBeforeOpen";
    static constexpr std::string_view storeBlackoutAfterClose = "StoreBlackoutAfterClose";

    static constexpr double defaultDeviceConfigurationTTLCheckInterval = -1;
    static constexpr double defaultApplicationTimeoutInSeconds = 180;
    static constexpr double defaultPersonalizedComparePollingInterval = 15;
    static constexpr double defaultUserTrackingUploadDuration = 1800;
    static constexpr bool defaultShouldTrackHealth = true;
    static constexpr double defaultPeriodicHealthReportFrequency = 14400;
    static constexpr double defaultSystemEventUploadTimerInterval = 1800;
    static constexpr std::int64_t defaultVerifyContentTimerInterval = 300;
    static constexpr std::int64_t defaultMaximumUpdateDelayTimeInterval = 900;
    static constexpr double defaultAutoLockTimeoutInterval = 1800;
    static constexpr bool defaultShouldBlockDownloadingContentDuringStoreHours = true;
    static constexpr bool defaultShouldBlockDownloadingVideoDuringStoreHours = true;
    static constexpr std::int64_t defaultVideoDownloadTimerInterval = 60;
    static constexpr double defaultQuietHoursStartTime = 7200;
    static constexpr double defaultQuietHoursEndTime = 14400;
    static constexpr double defaultStoreNormalBeforeOpen = 180;
    static constexpr double defaultStoreBlackoutAfterClose = 60;
    // "R095" for both store lists.
    static std::vector<std::string> defaultStoreNumbers() { return {"R095"}; }
};

} // namespace vitrane::app
