#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/coding/Codable.h"
#include "platform/defaults/DefaultsValue.h"

namespace platform {
class UserDefaults;
}

namespace vendrel {

// Where the running program's version and build come from: an information
// dictionary with the keys "CFBundleShortVersionString" and "CFBundleVersion".
class Bundle {
public:
    using InfoDictionary = platform::DefaultsValue::Dictionary;

    // The program's own: its identity's version and build.
    static Bundle main();
    // A fixed dictionary, or none at all.
    static Bundle withInfoDictionary(std::optional<InfoDictionary> dictionary);

    // Read afresh on every call.
    std::optional<InfoDictionary> infoDictionary() const { return source_(); }

private:
    explicit Bundle(std::function<std::optional<InfoDictionary>()> source)
        : source_(std::move(source))
    {
    }
    std::function<std::optional<InfoDictionary>()> source_;
};

// Tells, at launch, whether the program is a new install, a new version, a new
// build of the same version or the build that ran before, by comparing the
// bundle's version and build with a record kept in a defaults store; also
// records the time of the last launch.
class AppInstallInformationManager {
public:
    struct AppInstallDetails {
        std::string version;
        std::string build;
        std::chrono::system_clock::time_point date;

        bool operator==(const AppInstallDetails&) const = default;
        static const foundation::coding::RecordCoding<AppInstallDetails>& coding();
    };

    enum class AppInstall { newInstall, updatedVersion, updatedBuild, existingBuild };

    AppInstallInformationManager(std::shared_ptr<platform::UserDefaults> defaults, Bundle bundle);

    const std::shared_ptr<platform::UserDefaults>& defaults() const { return defaults_; }
    const Bundle& bundle() const { return bundle_; }
    const std::string& previouslyInstalledBuildKey() const { return previouslyInstalledBuildKey_; }
    const std::string& launchTimeKey() const { return launchTimeKey_; }

    // Version and build of the bundle (empty when absent or not text), dated now.
    AppInstallDetails currentInstallDetails() const;
    // Compares and, on a new install or an update, stores the current record.
    AppInstall checkAppInstall() const;
    // The stored record; on an empty store the current record is stored first.
    // Nothing when the stored value is unreadable.
    std::optional<AppInstallDetails> previouslyInstalledDetails() const;

    void recordLaunchTime() const;
    // The recorded launch time, else now (nothing is stored).
    std::chrono::system_clock::time_point launchTime() const;

private:
    void saveCurrentInstallDetails() const;
    std::optional<AppInstallDetails> storedDetails(const platform::DefaultsValue::Data& data) const;

    std::shared_ptr<platform::UserDefaults> defaults_;
    Bundle bundle_;
    std::string previouslyInstalledBuildKey_ = "AppInstallManager-previouslyInstalledBuild";
    std::string launchTimeKey_ = "AppInstallManager-launchTime";
};

} // namespace vendrel
