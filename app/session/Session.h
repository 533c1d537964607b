#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/essentials/LindrelApp.h"
#include "app/essentials/ProductSet.h"
#include "app/session/DeviceSecretStorage.h"
#include "content/backend/Country.h"
#include "content/dataservices/Store.h"
#include "content/dataservices/StoreHours.h"
#include "content/model/Product.h"
#include "content/sealing/EncryptionKey.h"
#include "platform/reactive/ObjectWatch.h"
#include "platform/reactive/ObservableObject.h"

namespace platform {
class SecretStore;
class UserDefaults;
} // namespace platform

namespace vitrane::app {

class Configuration;
class ContentStatusMap;
class UserEventsSession;

// The device's signed-in state between sign-on and display: the tokens and the shared secret, the
// chosen store, product set and planogram, the values saved when the device was set up, the
// content-status maps and the analytics user session. It owns the two defaults domains the server
// session keeps: the standard suite and the application group's suite, which the application's
// extension reads.
//
// One per run, made by the lifecycle; used on the main thread only (checked in debug builds).
// The published properties announce their changes before they happen; assigning selectedStore or
// selectedProductSet (through the property itself, as bindings do) runs the session's observer
// after the value is stored.
class Session : public platform::ObservableObject {
public:
    using Date = std::chrono::system_clock::time_point;

    // The defaults keys of the session's properties and of what it writes for the extension.
    struct Keys {
        static constexpr std::string_view deviceID = "deviceIDKey";
        static constexpr std::string_view bootstrappedHeroProducts = "bootstrappedHeroProducts";
        static constexpr std::string_view bootstrappedAccessoryProducts = "bootstrappedAccessoryProducts";
        static constexpr std::string_view bootstrappedVitraneBundlePosition = "bootstrappedVitraneBundlePosition";
        static constexpr std::string_view bootstrappedStore = "bootstrappedStoreObject";
        static constexpr std::string_view bootstrappedStoreNumber = "bootstrappedStoreNumberKey";
        static constexpr std::string_view bootstrappedStoreName = "bootstrappedStoreKey";
        static constexpr std::string_view savedPlanogramID = "selectedPlanogramID";
        static constexpr std::string_view bootstrappedLindrelApps = "bootstrappedLindrelAppsJSON";
        static constexpr std::string_view bootstrappedLocale = "bootstrappedLocale";
        static constexpr std::string_view bootstrappedTimezone = "bootstrappedTimezone";
        static constexpr std::string_view contentInstallDate = "contentInstallDate";
        static constexpr std::string_view contentUpdateCheckDate = "contentUpdateCheckDate";
        static constexpr std::string_view videoInstallDate = "videoInstallDate";
        static constexpr std::string_view videoUpdateDate = "videoUpdateDate";
        static constexpr std::string_view pricingUpdatedDate = "pricingUpdatedDate";
        static constexpr std::string_view pendingUpdateDate = "pendingUpdateDate";
        static constexpr std::string_view attractLoopExpiryTimestamp = "attractLoopExpiryTimestamp";
        static constexpr std::string_view isLindrelDevice = "isLindrelDevice";
        // Written by the store observer: the selected store's number.
        static constexpr std::string_view storeNumber = "storeNumber";
        // The saved form of the device's content-status map.
        static constexpr std::string_view contentStatusValues = "contentStatusValues";
        // The extension's keys in the group suite.
        static constexpr std::string_view signCoreHost = "signCoreHost";
        static constexpr std::string_view basePrefix = "basePrefix";
        static constexpr std::string_view deviceCheckInEndpoint = "deviceCheckInEndpoint";
        static constexpr std::string_view deviceConfigurationVersionEndpoint = "deviceConfigurationVersionEndpoint";
        static constexpr std::string_view deviceConfigurationFetchEndpoint = "deviceConfigurationFetchEndpoint";
        static constexpr std::string_view deviceConfigurationTTLCheckInterval = "deviceConfigurationTTLCheckInterval";
        // Registered (never stored) in the group suite: whether a configuration profile is installed.
        static constexpr std::string_view adminOverrideMode = "adminOverrideMode";
    };

    // The extension's check-in path.
    static constexpr std::string_view deviceCheckInPath = "/api/v1/device/checkIn";
    // The snapshot of the standard defaults in the packages folder, restored at start-up.
    static constexpr std::string_view savedDefaultsFileName = "user-defaults.bin";
    // Sent when the server address gives no host for the extension.
    static constexpr std::string_view extensionServerURLError = "Can't determine server URL for extension";

    // What the session reaches beyond its defaults; each has the application's own when not given.
    struct Collaborators {
        // The packages folder of the application folders (asked on every use).
        std::function<std::filesystem::path()> packagesFolder;
        // The store of the older installations' secret item.
        std::shared_ptr<platform::SecretStore> legacySecretStore;
    };

    // Starts the start-up task on the main queue without waiting for it. The configuration may be
    // null (tests of the other parts): the steps that need it are then left out. The group suite
    // is null when it cannot be opened.
    Session(std::shared_ptr<Configuration> configuration, std::shared_ptr<platform::UserDefaults> userDefaults,
        std::shared_ptr<platform::UserDefaults> groupUserDefaults, Collaborators collaborators = {});
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // --- In memory: every launch starts with these empty.

    // The staff sign-on service ticket.
    std::optional<std::string> authServiceTicket;
    // The server session token of the device authorisation.
    platform::Published<std::optional<std::string>> qvxAuthToken{this};
    platform::Published<std::optional<vitrane::core::Country>> selectedCountry{this};
    // Observed: sets or removes the standard default "storeNumber".
    platform::Published<std::optional<vitrane::core::Store>> selectedStore{this};
    std::optional<vitrane::core::Store::StoreHours> selectedStoreHours;
    // Copied from the selected product set.
    std::optional<std::string> selectedPlanogramID;
    std::optional<std::string> selectedPackageID;
    std::optional<std::string> pushNotificationDeviceToken;
    // The content-status identifiers last reported by the server.
    std::shared_ptr<ContentStatusMap> serverContentStatusMap;
    // The attract-loop selection last applied in builder preview, its parts joined by ":".
    std::optional<std::string> lastPreviewAttractLoops;
    // Observed: copies the planogram and package identifiers and stores "isLindrelDevice".
    platform::Published<std::optional<essentials::ProductSet>> selectedProductSet{this};
    // The current analytics user session; replaced when a new one starts.
    std::shared_ptr<UserEventsSession> userEventsSession;
    std::optional<std::string> timezone;
    bool isDownloadInProgress = false;

    // The standard suite and the group suite (null when there is none), fixed at creation.
    const std::shared_ptr<platform::UserDefaults>& userDefaults() const { return userDefaults_; }
    const std::shared_ptr<platform::UserDefaults>& groupUserDefaults() const { return groupUserDefaults_; }

    // The device shared secret: cached, else the file in the packages folder, else the older
    // installations' item. Nothing removes the file (the older item stays).
    std::optional<std::string> deviceSharedSecretKey();
    void setDeviceSharedSecretKey(std::optional<std::string> secret);

    // The key that opens the installed package's sealed texts: on first read a copy of the
    // process-wide key, until one is set.
    const vitrane::core::EncryptionKey& encryptionKey();
    void setEncryptionKey(vitrane::core::EncryptionKey key);

    // The content-status identifiers of the installed content: on first read the standard default
    // "contentStatusValues" (known kinds with text values only), then kept in memory; its owners
    // save it back under the same key.
    const std::shared_ptr<ContentStatusMap>& localContentStatusMap();

    // --- Persisted: each read and write goes to the defaults; writing nothing removes the key, and
    // a value that is missing or does not decode reads as nothing. "Both" properties write the
    // standard suite and the group suite, and read the standard suite.

    std::optional<std::string> deviceID() const; // both
    void setDeviceID(std::optional<std::string> value);
    std::optional<std::vector<vitrane::core::Product>> bootstrappedHeroProducts() const; // JSON text
    void setBootstrappedHeroProducts(std::optional<std::vector<vitrane::core::Product>> value);
    std::optional<std::vector<vitrane::core::Product>> bootstrappedAccessoryProducts() const; // JSON text
    void setBootstrappedAccessoryProducts(std::optional<std::vector<vitrane::core::Product>> value);
    std::optional<std::int64_t> bootstrappedVitraneBundlePosition() const;
    void setBootstrappedVitraneBundlePosition(std::optional<std::int64_t> value);
    // JSON text under "bootstrappedStoreObject"; its number and name go to the group suite too.
    std::optional<vitrane::core::Store> bootstrappedStore() const;
    void setBootstrappedStore(std::optional<vitrane::core::Store> store);
    std::optional<std::string> savedPlanogramID() const; // both
    void setSavedPlanogramID(std::optional<std::string> value);
    std::optional<std::vector<essentials::LindrelApp>> bootstrappedLindrelApps() const; // JSON text
    void setBootstrappedLindrelApps(std::optional<std::vector<essentials::LindrelApp>> value);
    std::optional<std::string> bootstrappedLocale() const;
    void setBootstrappedLocale(std::optional<std::string> value);
    std::optional<std::string> bootstrappedTimezone() const;
    void setBootstrappedTimezone(std::optional<std::string> value);
    std::optional<Date> contentInstallDate() const;
    void setContentInstallDate(std::optional<Date> value);
    std::optional<Date> contentUpdateCheckDate() const;
    void setContentUpdateCheckDate(std::optional<Date> value);
    std::optional<Date> videoInstallDate() const;
    void setVideoInstallDate(std::optional<Date> value);
    std::optional<Date> videoUpdateDate() const;
    void setVideoUpdateDate(std::optional<Date> value);
    std::optional<Date> pricingUpdatedDate() const;
    void setPricingUpdatedDate(std::optional<Date> value);
    // A postponed content update.
    std::optional<Date> pendingUpdateDate() const;
    void setPendingUpdateDate(std::optional<Date> value);
    std::optional<std::int64_t> attractLoopExpiryTimestamp() const;
    void setAttractLoopExpiryTimestamp(std::optional<std::int64_t> value);
    // False when absent.
    bool isLindrelDevice() const;
    void setIsLindrelDevice(bool value);

    // The store number in effect: the bootstrapped store's when one was saved, else the text under
    // "storeNumber".
    std::optional<std::string> storeNumber() const;

    // --- Start-up and environment change.

    // Writes the server's host, scheme prefix, check-in path and check interval of the
    // configuration's current environment into the group suite for the extension. An address
    // without scheme or host (or none) sends the error event "Can't determine server URL for
    // extension" and writes nothing.
    void writeExtensionDefaults(const Configuration& configuration);
    // Sets every entry of the "user-defaults.bin" snapshot in the packages folder into the standard
    // suite, replacing what is there. A missing or unreadable file, or one that is no dictionary,
    // changes nothing; values a suite cannot hold are left out.
    void restoreSavedDefaults();
    // Whether the start-up task has run to its end.
    bool hasFinishedStartUp() const { return startUpFinished_; }

    // Before the program ends for a new environment: removes the shared secret's file, the
    // bootstrapped store (its three keys) and "selectedPlanogramID" of both suites, and writes the
    // suites to disk. The token and the selections in memory stay.
    void clearForEnvironmentChange();

private:
    void startUp();
    void registerAdminOverrideMode();
    void selectedStoreDidChange();
    void selectedProductSetDidChange();
    // The value under the key in the standard suite and, for the "both" properties, the group's.
    void write(std::string_view key, std::optional<std::string> value, bool bothSuites);

    std::shared_ptr<Configuration> configuration_;
    std::shared_ptr<platform::UserDefaults> userDefaults_;
    std::shared_ptr<platform::UserDefaults> groupUserDefaults_;
    std::function<std::filesystem::path()> packagesFolder_;
    DeviceSecretStorage secretStorage_;
    std::optional<vitrane::core::EncryptionKey> encryptionKey_;
    std::shared_ptr<ContentStatusMap> localContentStatusMap_;
    bool startUpFinished_ = false;
    // Held weakly by the property observers and the start-up task; gone with the session.
    std::shared_ptr<Session*> self_;
    platform::ObjectWatch storeWatch_;
    platform::ObjectWatch productSetWatch_;
};

// The host and the scheme prefix ("https://") of a server address, or nothing when it does not
// parse as an absolute address with both.
struct ExtensionServer {
    std::string host;
    std::string basePrefix;
    bool operator==(const ExtensionServer&) const = default;
};
std::optional<ExtensionServer> extensionServer(std::string_view address);

} // namespace vitrane::app
