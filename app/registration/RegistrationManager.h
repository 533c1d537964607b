#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/folders/AppFolder.h"
#include "app/server/DeviceFacts.h"
#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/network/NetworkManager.h"
#include "foundation/network/Session.h"
#include "foundation/sequencing/TaskOutcome.h"

namespace foundation::coding {
template <typename T> class RecordCoding;
}
namespace platform {
class Progress;
struct Coordinate;
} // namespace platform
namespace vitrane::core {
class NetworkRequestManager;
struct PackageArchiveReader;
} // namespace vitrane::core

namespace vitrane::app {

class Configuration;
class Session;

// Refused: an installation was started while another one was still running. Both would empty and
// fill the same staging and backup folders.
struct InstallationInProgressError {
    std::string description() const { return "Another package installation is in progress"; }
    bool operator==(const InstallationInProgressError&) const = default;
};

// The one registration and package pipeline: registers the device with the content server, fetches
// the package archive it names, installs it into the staging folder beside the live packages
// folder, and does the same for the server's package updates. Made once (shared) by the lifecycle;
// registration and the start of an installation run on the main thread.
class RegistrationManager : public std::enable_shared_from_this<RegistrationManager> {
public:
    // The registration body. Optional fields are left out when absent.
    struct RegisterRequest {
        std::string storeNumber;
        std::string deviceSerialNumber;
        std::string deviceOsVersion;
        std::string devicePartNumber;
        bool lindrel = false;
        std::optional<std::string> pushToken;
        std::optional<std::string> latitude;
        std::optional<std::string> longitude;
        std::optional<std::string> deviceLocale;
        std::optional<std::string> deviceType;
        std::optional<std::string> appVersion;
        std::optional<std::string> deviceZudAddress;
        std::optional<std::string> deviceIpAddress;
        std::optional<std::string> planoID;
        std::optional<std::string> dockID;
        std::optional<std::string> productModelIdentifier;
        std::optional<bool> preview;
        std::optional<std::string> packageID;
        std::optional<std::string> previewArchiveId;

        bool operator==(const RegisterRequest&) const = default;
        static const foundation::coding::RecordCoding<RegisterRequest>& coding();
    };

    // The server's answer to a registration: the package to install and the device's codes.
    struct RegisterResponse {
        std::string vastelCDNPackageURL;
        std::string vastelCDNPackageMD5;
        std::string packageId;
        std::optional<std::string> internalPackageProperties;
        std::string targetDeviceCode;
        std::optional<std::string> customClassCode;
        std::optional<std::string> customSubClassCode;
        std::optional<std::string> customItemParameterCode;
        std::optional<std::string> zmmDeviceType;
        // A secret: descriptions never show it.
        std::optional<std::string> encryptionKey;

        // The attract-loop device type: zmmDeviceType, else the one the internal properties'
        // settings assign to the target device code; nothing when neither names one.
        std::optional<std::string> resolvedZmmDeviceType() const;
        // Every field, the key only as present or not.
        std::string description() const;

        bool operator==(const RegisterResponse&) const = default;
        static const foundation::coding::RecordCoding<RegisterResponse>& coding();
    };

    // The server's answer to a package-update request.
    struct UpdatePackageResponse {
        std::string packageId;
        std::string vastelCDNPackageURL;
        std::string vastelCDNPackageMD5;
        std::optional<std::string> internalPackageProperties;
        std::optional<std::string> zmmDeviceType;
        // A secret: descriptions never show it.
        std::optional<std::string> encryptionKey;

        std::string description() const;

        bool operator==(const UpdatePackageResponse&) const = default;
        static const foundation::coding::RecordCoding<UpdatePackageResponse>& coding();
    };

    struct Collaborators {
        std::shared_ptr<Session> session;
        std::shared_ptr<vitrane::core::NetworkRequestManager> requestManager;
        std::shared_ptr<const vitrane::core::PackageArchiveReader> packageArchiveReader;
        // Names the current environment in the device-preview line.
        std::shared_ptr<Configuration> configuration;
        DeviceFacts deviceFacts = DeviceFacts::system();
        // The device's current location, when one is known.
        std::function<std::optional<platform::Coordinate>()> currentLocation;
        // The application's short version; the build's when not given.
        std::optional<std::string> appVersion;
        // The application folders; vitraneURL when not given.
        std::function<std::filesystem::path(AppFolder)> folder;
        // Where archives are downloaded; "packages" of the user's cache folder when empty.
        std::filesystem::path downloadFolder;
        // The session configuration of the content delivery network's downloads; its maximum
        // download size is capped at what an unpacking may write, and its free-space margin is the
        // unpacking's unless it sets one.
        foundation::network::SessionConfiguration cdnConfiguration
            = foundation::network::SessionConfiguration::defaultConfiguration();
    };

    using Completion = std::function<void(foundation::TaskOutcome)>;
    using RegisterResult = foundation::Result<RegisterResponse, foundation::AnyError>;
    using RegisterCompletion = std::function<void(RegisterResult)>;

    explicit RegistrationManager(Collaborators collaborators);
    virtual ~RegistrationManager();
    RegistrationManager(const RegistrationManager&) = delete;
    RegistrationManager& operator=(const RegistrationManager&) = delete;

    // The archive downloaded and verified last; cleared when a download starts and when an
    // installation has unpacked or refused it (and removed the file).
    std::optional<std::filesystem::path> cachedPackageFileURL() const;

    // Downloads the archive into the download folder under the address's file name and checks its
    // MD5 digest (any case). An archive that announces more than its unpacking may write, or more
    // than the folder's disk has free less the unpacking's margin, is refused before a byte is
    // written; a transfer slower than the configuration's low-speed limit fails. Returns the total
    // progress at once (two units: transfer and check).
    // The completion runs once: on the main queue, or on the calling thread when nothing was
    // started (an address without a plain file name fails with QVAError::unknown).
    virtual std::shared_ptr<platform::Progress> downloadPackage(
        const std::string& from, const std::string& expectedHash, Completion completion);

    // Installs the downloaded archive into the staging folder: the live packages folder is copied
    // to the backup, the archive unpacked (entries checked first) and its folder N renamed to
    // N.qvpkg, imported with the session's key and written, then the backup's other entries
    // carried over. A device without a live packages folder (its first content) gets no backup
    // and the package alone. Only a staging folder that holds all of this is marked whole; every
    // failure after the backup removes the staging folder. Once unpacked or refused, the archive is
    // removed: only a failure before the unpacking keeps it. The completion runs once: on the
    // calling thread when it stops before the unpacking, else on the main queue. One installation
    // at a time; another is refused.
    virtual void installPackage(Completion completion);

    // Registers the device (main thread). The completion runs once: on the main queue after a
    // request, on the calling thread when the checks refuse it.
    void registerDevice(
        bool asDevicePreview, std::optional<std::string> previewArchiveID, RegisterCompletion completion);

    // Asks which package to install for the asset, then downloads and installs it into staging.
    void downloadAndInstallPackageUpdate(const std::string& assetID, Completion completion);

    // The installation's unpacking: the archive N.zip unzipped into the staging folder (entries
    // checked before anything is written) and its folder N renamed to N.qvpkg. An archive with
    // any entry outside N, or that would not leave the disk its margin of free space, is refused
    // before anything is written; a failure removes the staging folder. The package folder, or
    // why not.
    static foundation::Result<std::filesystem::path, foundation::AnyError> unpackArchive(
        const std::filesystem::path& archive, const std::filesystem::path& staging);

    // The archive's file name for a download address: its last path component when that is a
    // plain file name; nothing for an address without one ("", "." or "..") or no URL at all.
    static std::optional<std::string> archiveFileName(std::string_view address);

private:
    struct InstallJob;

    std::filesystem::path folder(AppFolder kind) const;
    std::filesystem::path downloadFolder() const;
    void handleRegisterResult(foundation::network::RequestResult result, const RegisterCompletion& completion);
    static void handleUpdateAnswer(const std::weak_ptr<RegistrationManager>& weak,
        foundation::network::RequestResult result, const Completion& completion);
    static void runInstallation(std::shared_ptr<InstallJob> job);

    Collaborators collaborators_;
    mutable std::mutex mutex_;
    std::optional<std::filesystem::path> cachedPackageFileURL_;
    std::atomic<bool> installing_{false};
};

} // namespace vitrane::app
