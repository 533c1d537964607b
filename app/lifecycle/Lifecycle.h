#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/document/Document.h"
#include "app/ports/DeviceMode.h"
#include "app/ports/LifecycleContext.h"
#include "app/ports/LifecycleNotificationName.h"
#include "app/server/AuthTokenSettings.h"
#include "app/server/StoreEndpoints.h"
#include "content/package/OnDevicePreviewSettings.h"
#include "foundation/network/Session.h"
#include "foundation/sequencing/TaskSequencer.h"
#include "platform/dispatch/DispatchGroup.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/reactive/Cancellable.h"

namespace platform {
class LocationProvider;
class SecretStore;
class UserDefaults;
struct Notification;
} // namespace platform

// The diagnostic capture of the Enveloq framework, which the program links at load time.
namespace enveloq {
class SysreportManager;
}

namespace vitrane::core {
class NetworkRequestManager;
class Package;
struct PackageArchiveReader;
class SimulatorBridge;
} // namespace vitrane::core

namespace vitrane::app {

class AlertPresenter;
class AuthorizationManager;
class BasePushManager;
class DemodInterface;
struct DeviceFacts;
class Configuration;
class Document;
class KeyloomBrimholdManager;
class LifecycleBridgeMessages;
class LifecycleBuilderPackageLoader;
class LifecycleContentController;
class LifecycleLogTimers;
class LifecyclePackageDownloads;
class LifecycleRootView;
class LifecycleRuntimePreviewSettings;
class LifecycleStoreStatus;
class LifecycleVideoDownloads;
struct PackageFolderRecovery;
class LifecycleVideos;
class LifecycleWebContent;
class LocalizationManager;
class LocationManager;
class PermissionProvider;
class QVXEndpointAdapter;
class RegistrationManager;
class RootCertificateManager;
class ServerReachabilityManager;
class Session;
class SignOnClient;
class StoreManager;
enum class AppFolder;
enum class EnvironmentType;

// The application's root object: it runs the device from launch to a displayed package, and back
// through a reconfiguration, as named sequences of tasks on the main queue. Made shared (its task
// bodies hold it weakly, so a run left queued after it is gone starts nothing); used on the main
// thread only. It owns the device's mode (mode()); its own state changes only through its
// operations.
class Lifecycle final : public LifecycleContext, public std::enable_shared_from_this<Lifecycle> {
public:
    enum class Sequence { delivery, deliveryRecovery, restartDelivery, registration, reconfigure };
    static constexpr std::array<Sequence, 5> allSequences{Sequence::delivery, Sequence::deliveryRecovery,
        Sequence::restartDelivery, Sequence::registration, Sequence::reconfigure};
    // The case name, used in every message about a sequence.
    static std::string_view name(Sequence sequence);

    // A task's work: it calls the completion exactly once, from any thread.
    using TaskBody = std::function<void(Lifecycle& lifecycle, foundation::TaskCompletion completion)>;

    struct Options {
        // Taken at creation: it shapes the delivery sequence.
        bool isBuilderPreviewMode = false;
    };
    // The sequences alone, for tests of the sequences and of what reaches the lifecycle: it holds
    // the stand-ins of LifecycleStandIns for its ports.
    static std::shared_ptr<Lifecycle> make(Options options);

    // What the lifecycle keeps of its launch, as one value: its managers, the ports of the
    // display, update and logging layers, and the hooks and paths its tasks reach. A port or hook
    // left null keeps its stand-in (LifecycleStandIns) or the program's own; a manager left null
    // stays null (those sending requests without a configuration).
    struct Managers {
        // Null leaves out what needs the configuration: the request manager and the managers
        // sending requests (tests of the launch rules).
        std::shared_ptr<Configuration> configuration;
        std::shared_ptr<Session> session;
        std::shared_ptr<vitrane::core::NetworkRequestManager> networkManager;
        // The session configuration of the package downloads; the default one when not given.
        std::optional<foundation::network::SessionConfiguration> cdnConfiguration;
        std::shared_ptr<LocalizationManager> localizationManager;
        std::shared_ptr<RegistrationManager> registrationManager;
        // The attract loops' managers.
        std::shared_ptr<LifecycleVideoDownloads> videoDownloadManager;
        std::shared_ptr<LifecycleVideos> videoManager;
        std::shared_ptr<LocationManager> locationManager;
        std::shared_ptr<SignOnClient> signOnClient;
        std::shared_ptr<KeyloomBrimholdManager> keyloomManager;
        std::shared_ptr<ServerReachabilityManager> serverReachability;
        std::shared_ptr<LifecyclePackageDownloads> downloadAndBootstrapManager;
        // The corporate roots' check.
        std::shared_ptr<RootCertificateManager> certificateManager;
        // The managers of the display, update and logging layers; each a stand-in that does
        // nothing (and completes at once) until its layer is installed.
        std::shared_ptr<LifecycleWebContent> signKitManager;
        std::shared_ptr<LifecycleRootView> rootViewController;
        std::shared_ptr<LifecycleContentController> contentController;
        std::shared_ptr<LifecycleStoreStatus> storeStatusManager;
        std::shared_ptr<LifecycleLogTimers> logTimers;
        std::shared_ptr<LifecycleRuntimePreviewSettings> runtimePreviewSettingsManager;
        std::shared_ptr<LifecycleBuilderPackageLoader> builderPackageLoader;
        // Acts on the builder's bridge messages; without one they are logged and dropped.
        std::shared_ptr<const LifecycleBridgeMessages> bridgeMessageHandler;
        // Makes the authorization manager at its first read; none without a request manager.
        std::function<std::shared_ptr<AuthorizationManager>()> makeAuthorizationManager;
        // Makes the push manager at its first read, told whether the bootstrapped store keeps its
        // data in the daemon's storage; a stand-in that does nothing when not given.
        std::function<std::shared_ptr<BasePushManager>(Lifecycle& lifecycle, bool isSarvoPersistentStore)>
            makePushManager;
        // The package archive reader of the documents opened first, and the maker of each fresh
        // one (empty caches) the content controller's reset asks for.
        std::shared_ptr<const vitrane::core::PackageArchiveReader> packageArchiveReader;
        std::function<std::shared_ptr<const vitrane::core::PackageArchiveReader>()> makePackageArchiveReader;
        // Where the builder's credentials are saved: the program's secret store when null.
        std::shared_ptr<platform::SecretStore> credentialStore;
        // Ends the process with a status, called from the main queue; the program's exit when
        // not given.
        std::function<void(int status)> exit;

        // What the start-up tasks reach.
        // The platform's permissions (Bluetooth always allowed here).
        std::shared_ptr<PermissionProvider> permissionProvider;
        // The store-demo daemon's facade.
        std::shared_ptr<DemodInterface> demodManager;
        // Shows the start-up alerts: a window of its own above the front window.
        std::shared_ptr<AlertPresenter> alertPresenter;
        // The device's facts for the requests; the system's when null.
        std::shared_ptr<const DeviceFacts> deviceFacts;
        // The application group's container, where the translations are read and saved.
        std::optional<std::filesystem::path> groupContainer;
        // Whether the system launched the program to show the screensaver; nothing sets it yet.
        std::function<bool()> invokedIdleBySystem;

        // What the registration's installation reaches; each the program's own when not given.
        // The application folders (vitraneURL).
        std::function<std::filesystem::path(AppFolder)> folder;
        std::function<std::optional<std::filesystem::path>()> installedPackageURL;
        // The test package named by "pacakgeURL", unzipped (testPackageURL).
        std::function<std::optional<std::filesystem::path>()> testPackageURL;
        // Renames a folder in one step (std::filesystem::rename): the live package swap.
        std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)> moveItem;
        // A store manager for the store-hours request, made at each request; one over this
        // lifecycle's request manager when not given.
        std::function<std::shared_ptr<StoreManager>()> makeStoreManager;
        // The collaborators of the installed package's document (its analytics among them).
        Document::Collaborators documentCollaborators;
    };

    // What the launch is handed: the managers (those left null the application assembly,
    // ApplicationAssembly, makes in the start's order with the application's own) and what their
    // making and the first sequence's choice read. The program puts its launch arguments into the
    // standard suite's argument domain first.
    struct Collaborators : Managers {
        std::shared_ptr<platform::UserDefaults> userDefaults;
        // Null when the group suite cannot be opened.
        std::shared_ptr<platform::UserDefaults> groupUserDefaults;
        // Makes the configuration when none is given; its environment switch is to call the
        // given hook, which reaches this lifecycle's setEnvironment on the main queue.
        std::function<std::shared_ptr<Configuration>(std::function<void(EnvironmentType)> setEnvironment)>
            makeConfiguration;
        // The request manager over the endpoint adapter (120 s requests on the default session).
        std::function<std::shared_ptr<vitrane::core::NetworkRequestManager>(
            std::shared_ptr<QVXEndpointAdapter> adapter)>
            makeNetworkManager;
        // The system's when null.
        std::shared_ptr<platform::LocationProvider> locationProvider;
        // The session's packages folder and the old program's secrets.
        std::function<std::filesystem::path()> packagesFolder;
        std::shared_ptr<platform::SecretStore> legacySecretStore;
        // The user's cache folder, below which package archives ("packages") and attract-loop
        // videos ("videos") are downloaded; the system's when not given.
        std::optional<std::filesystem::path> cachesFolder;
        // The first sequence's choice: a package in the older folder layout, and its copy.
        std::function<std::optional<std::filesystem::path>()> legacyInstalledPackageURL;
        std::function<bool()> copyLegacyItemsToNewLocation;
        // Told once the managers exist (the configuration, the session, the request manager),
        // before the observers are registered and the first sequence starts.
        std::function<void(const std::shared_ptr<Lifecycle>& lifecycle)> didMakeManagers;
    };
    // The launch's first step, before anything reads the package folders (the session reads the
    // device's secret there): a run that ended in the middle of an installation or a swap leaves
    // them whole again; then the lifecycle, in the mode the standard defaults name, without its
    // managers. The assembly makes them next, reaching the lifecycle weakly.
    static std::shared_ptr<Lifecycle> prepare(const Collaborators& collaborators);
    // The launch's second step, once the managers are made: keeps them as they are handed (a port
    // not given keeps its stand-in) and tells didMakeManagers. Once.
    void takeManagers(const Collaborators& collaborators);
    // The launch's last step, after takeManagers: saves the builder's credentials in builder
    // preview, defines the sequences, registers the observers and starts the first sequence. Once.
    void launch(const Collaborators& collaborators);
    ~Lifecycle();
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    // Cancels the other sequences first when aborting, then runs this one; refusals are reported
    // as system events, never thrown.
    void startSequence(Sequence sequence, bool abortingCurrentSequence);
    // In case order; a sequence that is not running is left alone.
    void cancelAllSequences();
    // Runs the running delivery (or else restart-delivery) sequence again from its start.
    void restartRunningDeliverySequence();

    foundation::TaskSequencer sequencer(Sequence sequence) const;
    // The task names of a sequence's definition, in registration order, as registered.
    const std::vector<std::string>& taskNames(Sequence sequence) const;

    // The body run for a task name, in every sequence that has it, in place of the application's
    // own (installed by launch()). A task without either logs its start and completes.
    void setTaskBody(const std::string& taskName, TaskBody body);

    // The device's mode: normal, builder preview, reconfiguring, fresh launch, and the content
    // waiting for an idle moment. The lifecycle owns it; others observe it and use its transitions.
    DeviceMode& mode() const override { return mode_; }
    // Read once at launch from the standard defaults.
    const std::optional<std::string>& builderPreviewPackageURL() const { return builderPreviewPackageURL_; }
    // The builder package shown last ("lastPackageLoaded"); empty before the first.
    const std::string& lastPackageLoaded() const { return lastPackageLoaded_; }
    // The builder package loader started showing this package.
    void builderPackageLoaded(std::string identifier) { lastPackageLoaded_ = std::move(identifier); }
    bool isActiveBuilderSimulator() const { return isActiveBuilderSimulator_; }
    // The builder's mailbox while one is open; analytics records are copied to it.
    const std::shared_ptr<vitrane::core::SimulatorBridge>& simulatorBridge() const override { return simulatorBridge_; }
    // Opens (or with null closes) the builder's mailbox.
    void setSimulatorBridge(std::shared_ptr<vitrane::core::SimulatorBridge> bridge)
    {
        simulatorBridge_ = std::move(bridge);
    }

    // Null for a lifecycle made by make().
    const std::shared_ptr<Configuration>& configuration() const override { return managers_.configuration; }
    const std::shared_ptr<Session>& session() const override { return managers_.session; }

    // The managers made at launch; those sending requests are null without a configuration.
    const std::shared_ptr<vitrane::core::NetworkRequestManager>& networkManager() const override
    {
        return managers_.networkManager;
    }
    const std::shared_ptr<LocalizationManager>& localizationManager() const { return managers_.localizationManager; }
    const std::shared_ptr<RegistrationManager>& registrationManager() const { return managers_.registrationManager; }
    const std::shared_ptr<LifecycleVideoDownloads>& videoDownloadManager() const
    {
        return managers_.videoDownloadManager;
    }
    const std::shared_ptr<LifecycleVideos>& videoManager() const { return managers_.videoManager; }
    const std::shared_ptr<LocationManager>& locationManager() const { return managers_.locationManager; }
    // The session configuration of the content delivery network's downloads (the package's and
    // the attract loop's); none when they take the default one.
    const std::optional<foundation::network::SessionConfiguration>& cdnConfiguration() const
    {
        return managers_.cdnConfiguration;
    }
    const std::shared_ptr<KeyloomBrimholdManager>& keyloomManager() const { return managers_.keyloomManager; }
    const std::shared_ptr<ServerReachabilityManager>& serverReachability() const
    {
        return managers_.serverReachability;
    }
    // The device facts the launch was given; null: the system's.
    const std::shared_ptr<const DeviceFacts>& deviceFacts() const { return managers_.deviceFacts; }
    const std::shared_ptr<LifecyclePackageDownloads>& downloadAndBootstrapManager() const
    {
        return managers_.downloadAndBootstrapManager;
    }
    const std::shared_ptr<RootCertificateManager>& certificateManager() const { return managers_.certificateManager; }
    const std::shared_ptr<LifecycleWebContent>& signKitManager() const override { return managers_.signKitManager; }
    const std::shared_ptr<LifecycleLogTimers>& logTimers() const { return managers_.logTimers; }
    const std::shared_ptr<LifecycleRootView>& rootViewController() const override
    {
        return managers_.rootViewController;
    }
    const std::shared_ptr<LifecycleContentController>& contentController() const override
    {
        return managers_.contentController;
    }
    const std::shared_ptr<LifecycleStoreStatus>& storeStatusManager() const { return managers_.storeStatusManager; }
    const std::shared_ptr<LifecycleRuntimePreviewSettings>& runtimePreviewSettingsManager() const
    {
        return managers_.runtimePreviewSettingsManager;
    }
    const std::shared_ptr<LifecycleBuilderPackageLoader>& builderPackageLoader() const
    {
        return managers_.builderPackageLoader;
    }
    const std::shared_ptr<AlertPresenter>& alertPresenter() const { return managers_.alertPresenter; }
    // Made at the first read by the given factory (null without one), then kept.
    std::shared_ptr<AuthorizationManager> authorizationManager();
    // Enveloq's diagnostic capture: a slot that starts empty and is released with the lifecycle.
    // Nothing fills it: no capture is started from the application.
    const std::shared_ptr<enveloq::SysreportManager>& sysreportManager() const { return sysreportManager_; }
    // Made at the first read by the push-manager choice, then kept.
    std::shared_ptr<BasePushManager> pushManager() override;
    // A value, handed out as a copy.
    vitrane::core::PackageArchiveReader packageArchiveReader() const;
    // A new package archive reader with empty caches, for the documents opened from now on (the
    // content controller's reset asks for it first).
    void replacePackageArchiveReader();
    // The store-status manager, for one that can only be made once the lifecycle's managers
    // exist (see Collaborators::didMakeManagers); null keeps the current one.
    void setStoreStatusManager(std::shared_ptr<LifecycleStoreStatus> manager);

    // The start-up task bodies, installed for their task names by launch().
    void resetLifecycleTask(foundation::TaskCompletion completion);
    void validateDeviceHeartbeatTask(foundation::TaskCompletion completion);
    void cameraAuthTask(foundation::TaskCompletion completion);
    void userNotificationsAuthTask(foundation::TaskCompletion completion);
    void localNetworkAuthTask(foundation::TaskCompletion completion);
    void bluetoothAuthTask(foundation::TaskCompletion completion);
    void locationAuthTask(foundation::TaskCompletion completion);
    void checkFreezeStatusTask(foundation::TaskCompletion completion);
    void checkForRootCertificates(foundation::TaskCompletion completion);
    void checkIfLaunchedForScreenSaverTask(foundation::TaskCompletion completion);
    void checkSavedAuthDataTask(foundation::TaskCompletion completion);
    void keyloomTask(foundation::TaskCompletion completion);
    void updateLocationTask(foundation::TaskCompletion completion);
    void authorizationTask(foundation::TaskCompletion completion);
    void liteAuthorizationTask(foundation::TaskCompletion completion);
    void fetchConfigurationTask(foundation::TaskCompletion completion);
    void updatePushTokenTask(foundation::TaskCompletion completion);
    void fetchLocalizationsTask(foundation::TaskCompletion completion);
    void showAdminUITask(foundation::TaskCompletion completion);

    // The registration's and the recovery's task bodies: store hours, installation, prices and
    // the first display.
    void fetchStoreHoursTask(foundation::TaskCompletion completion);
    void handleStoreHoursResult(const StoreHoursUpdateResult& result, const foundation::TaskCompletion& completion);
    void installBundlesTask(foundation::TaskCompletion completion);
    void beginObservingForPricesTask(foundation::TaskCompletion completion);
    void waitForPricesTask(foundation::TaskCompletion completion);
    void displayViewTask(foundation::TaskCompletion completion);
    void postInstallTask(foundation::TaskCompletion completion);

    using InstallCompletion = std::function<void(foundation::TaskOutcome)>;
    // Puts the downloaded package in place of the live "packages" folder, records the bootstrap
    // selection, opens the package and fetches its prices; completes once on the main queue.
    void installBundles(InstallCompletion completion);
    using DocumentCompletion
        = std::function<void(foundation::Result<std::shared_ptr<Document>, foundation::AnyError>)>;
    // Opens the installed package (the test package when launched for the package UI test).
    void loadInstalledPackageDocument(DocumentCompletion completion);
    // Starts a new user-events session and writes the bootstrap record of the chosen store,
    // planogram, time zone and product set.
    void saveBootstrappedSelection();
    // The document opened by the last installation; null before.
    const std::shared_ptr<Document>& installedDocument() const { return installedDocument_; }

    // The prices-applied hand-over between "beginObservingForPrices" and "waitForPrices".
    const std::optional<platform::DispatchGroup>& waitForPricesGroup() const { return waitForPricesGroup_; }
    const platform::NotificationObserverToken& waitForPricesObserverToken() const
    {
        return waitForPricesObserverToken_;
    }

    // Marks the installed package as shown: hands the selected store's hours to the store-status
    // manager, refreshes the content and posts "Lifecycle.packageChanged".
    void displayView(std::function<void()> completion = {});
    // Applies what waited for an idle moment: a prepared package (only the swap), else new prices
    // (one refresh).
    void applyPendingContent(std::function<void()> completion = {}) override;
    // Records another environment, clears the registration and ends the process with status 0
    // from the main queue; the current environment changes nothing.
    void setEnvironment(EnvironmentType environment);
    void actualReconfigure();
    void simulatorStatusChanged(bool isActive) override;
    std::weak_ptr<LifecycleContext> weakContext() override { return weak_from_this(); }

    // ---- Builder preview.
    // The on-device preview the builder last asked for; only compared with its next request.
    const std::optional<vitrane::core::OnDevicePreviewSettings>& lastDirectPreview() const
    {
        return lastDirectPreview_;
    }
    // The builder asks for an on-device preview: a request equal to the last one changes nothing;
    // another is kept and starts a direct package load.
    void directPreviewRequested(vitrane::core::OnDevicePreviewSettings settings);
    // A package of the builder's bridge is shown: the next preview request is compared with none.
    void forgetDirectPreview() { lastDirectPreview_.reset(); }
    // Who is told why the start leaves nothing to show: the builder preview could not be set up
    // (no package address, a package name that is no identifier, an unreadable preview settings
    // file; the set-up task waits all the same), or the `delivery` sequence failed.
    void setStartupFailureReporter(std::function<void(const std::string& reason)> report)
    {
        reportStartupFailure_ = std::move(report);
    }
    // Tells the reporter, when one is set.
    void reportStartupFailure(const std::string& reason) const;
    // The last task of delivery in builder preview: the on-device preview's bootstrap, or the
    // builder's package shown directly. Completes on the main queue; never on its error paths.
    void setupBuilderPreviewPackageTask(foundation::TaskCompletion completion);
    // Applies the runtime preview settings saved beside the package (its ".rtps" file), then
    // refreshes the attract loops for it. A package without a location is left alone.
    void loadRuntimePreviewSettings(vitrane::core::Package& package);
    // Selects the package's store in the session and downloads the attract loops of its store
    // and media device type, once per package, store and device type.
    void updateAttractLoops(vitrane::core::Package& package);
    // The attract-loop download's end: installs the videos, or reports the failure (and removes
    // the installed videos in builder preview).
    void handleAttractLoopsDownload(const std::optional<std::string>& error, const std::string& packageName);
    // A builder-bridge notification: its message goes to the bridge-message handler.
    void monitorMessages(const platform::Notification& notification);
    // A performed content action, sent to the builder through the bridge when one is open.
    void performContentAction(const platform::Notification& notification);
    // Screen captures go nowhere without a bridge.
    void imageCaptureComplete(const platform::Notification& notification);
    // Shows the bridge's package of that identifier; without a bridge or that package nothing
    // happens. `completion` (when given) runs on the main queue once the load has been started
    // or given up.
    void loadPackage(const foundation::UUID& packageID, std::function<void()> completion = {});
    // Records a user interaction now with the idle-device manager, when there is one.
    void touchIdleTimer();
    // Shows the shown package's store's default locale and keeps it as "bootstrappedLocale".
    void applyStoreDefaultLocale();
    // After the locale overlay changed the locale: keeps it as "bootstrappedLocale", restarts the
    // web-content session for the package in that locale and re-creates its pre-loaded web views.
    void packageLocaleChanged();
    // Observed: the system-event upload timer restarts and the system-event log becomes the
    // system-event sink's logger again (the configuration's readers re-read it themselves).
    void configurationChanged();
    // No builder bridge exists to take screen captures or log items: without effect.
    void beginScreenCapture(const platform::Notification& notification);
    void sendLogItemToQVB(const platform::Notification& notification);

    static constexpr std::string_view packageChangedNotification = LifecycleNotificationName::packageChanged;

    // Runs a sequencer with the sequences' reports: debug reports per task, an info event when
    // cancelled, an error event on failure, a forced info log on completion. Refusals come back.
    // `failed` (when given) is also told of a failure: its failed task and the error.
    static std::optional<foundation::TaskSequencer::SequencerError> executeReporting(
        foundation::TaskSequencer& sequencer, const std::string& sequenceName,
        std::function<void(const std::string& task, const std::string& error)> failed = {});

    // A sequence's table: each task's name and the names of the earlier tasks it waits for.
    using SequenceTable = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // Registers the table's tasks on the sequencer in table order, with the bodies `body` makes,
    // and adds each name to `names`. A name no earlier task of the table has reaches the sequencer
    // as a task never registered, which it refuses, so no ordering is silently dropped. Stops at
    // the first refusal and gives it; the tasks registered before it stay.
    static std::optional<foundation::TaskSequencer::SequencerError> registerSequenceTable(
        foundation::TaskSequencer& sequencer, const SequenceTable& table,
        const std::function<foundation::TaskSequencer::TaskBody(const std::string& taskName)>& body,
        std::vector<std::string>& names);

private:
    explicit Lifecycle(Options options);

    void defineSequences();
    void defineSequence(Sequence sequence, const char* fieldName, const SequenceTable& table);
    void runTask(Sequence sequence, const std::string& taskName, foundation::TaskCompletion completion);
    void saveBuilderCredentials(const platform::UserDefaults& defaults);
    void startFirstSequence(const Collaborators& collaborators);
    // The managers as handed, a stand-in (or the program's own) for each port or hook not given.
    static Managers withStandIns(Managers managers);
    // The start-up recovery of the package folders, told in the system events and the log.
    static PackageFolderRecovery recoverInstalledContent(const Collaborators& collaborators);
    void registerObservers();
    void installTaskBodies();
    void completeAtOnce(foundation::TaskCompletion completion);
    // The folder the translations are saved in; none without a group container.
    std::optional<std::filesystem::path> translationsFolder() const;
    void scheduleLogTimers();
    // Launch and the operations run on the main thread; debug builds stop on a call from another.
    static void checkMainThread();

    // Made with the lifecycle, which never moves (it is only made shared): its address stays
    // what observers hold.
    mutable DeviceMode mode_;
    // The start's recovery kept a whole staged package it could not swap in (see prepare()).
    bool stagedPackageKept_ = false;
    std::optional<std::string> builderPreviewPackageURL_;
    std::string lastPackageLoaded_;
    bool isActiveBuilderSimulator_ = false;
    std::shared_ptr<vitrane::core::SimulatorBridge> simulatorBridge_;
    std::optional<vitrane::core::OnDevicePreviewSettings> lastDirectPreview_;
    std::function<void(const std::string& reason)> reportStartupFailure_;
    std::optional<platform::DispatchGroup> waitForPricesGroup_;
    platform::NotificationObserverToken waitForPricesObserverToken_;
    // Credentials saved in builder preview, read by "checkSavedAuthData".
    std::optional<AuthTokenSettings> savedAuthData_;

    // What the launch handed over (takeManagers); stand-ins until then.
    Managers managers_;
    // Made at their first read by the managers' factories, then kept.
    std::shared_ptr<AuthorizationManager> authorizationManager_;
    std::shared_ptr<BasePushManager> pushManager_;
    std::shared_ptr<enveloq::SysreportManager> sysreportManager_;
    std::vector<platform::AnyCancellable> observations_;

    std::array<foundation::TaskSequencer, 5> sequencers_;
    std::array<std::vector<std::string>, 5> taskNames_;
    std::map<std::string, TaskBody> taskBodies_;
    std::map<std::string, void (Lifecycle::*)(foundation::TaskCompletion)> builtInBodies_;
    // The sequence whose task runTask is starting (bodies start synchronously there).
    std::optional<Sequence> startingSequence_;

    std::shared_ptr<Document> installedDocument_;
};

} // namespace vitrane::app
