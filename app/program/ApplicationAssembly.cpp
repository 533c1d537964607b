#include "app/program/ApplicationAssembly.h"

#include <system_error>

#include "app/analytics/AnalyticsManager.h"
#include "app/bootstrap/PackageDownloadManager.h"
#include "app/configuration/Configuration.h"
#include "app/daemon/QVADemodManager.h"
#include "app/folders/AppFolder.h"
#include "app/lifecycle/AlertPresenter.h"
#include "app/lifecycle/PermissionProvider.h"
#include "app/lifecycle/RuntimePreviewSettingsManager.h"
#include "app/localization/LocalizationManager.h"
#include "app/location/LocationManager.h"
#include "app/location/RootCertificateManager.h"
#include "app/logging/AppLogTimers.h"
#include "app/logging/LogUploader.h"
#include "app/logging/SystemEventLogManager.h"
#include "app/ports/AnalyticsEvents.h"
#include "app/preview/AttractLoopPorts.h"
#include "app/preview/BridgeMessageHandler.h"
#include "app/preview/BuilderPackageLoader.h"
#include "app/program/SharedAppDelegate.h"
#include "app/program/UserNotificationCenter.h"
#include "app/registration/RegistrationManager.h"
#include "app/server/AuthorizationManager.h"
#include "app/server/DeviceFacts.h"
#include "app/server/FileUploadRequestHandler.h"
#include "app/server/KeyloomBrimholdManager.h"
#include "app/server/QVXEndpointAdapter.h"
#include "app/server/ServerReachabilityManager.h"
#include "app/server/ServerTrust.h"
#include "app/server/SignOnClient.h"
#include "app/session/LegacyItemsCopy.h"
#include "app/session/Session.h"
#include "app/session/SystemInformation.h"
#include "app/settings/SettingsZudContent.h"
#include "app/shell/ContentController.h"
#include "app/shell/IdleDeviceManager.h"
#include "app/shell/RootContentDisplay.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ScreenSaverDisplays.h"
#include "app/shell/ScreenSaverWindowController.h"
#include "app/shell/WindowManager.h"
#include "app/signkit/SignKitManager.h"
#include "app/store/StoreManager.h"
#include "app/store/StoreStatusManager.h"
#include "app/support/AppResources.h"
#include "app/updates/LegacyPushManager.h"
#include "app/updates/PushManager.h"
#include "app/videos/VideoDownloadManager.h"
#include "app/videos/VideoManager.h"
#include "app/videos/ZMMItem.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/assets/ImageService.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/bindingbrowser/BindingBrowserService.h"
#include "content/dataservices/ConfigurationProfile.h"
#include "content/dataservices/Store.h"
#include "content/dataservices/SystemDataService.h"
#include "content/files/FileExtension.h"
#include "content/package/Package.h"
#include "foundation/core/ResourceFolders.h"
#include "foundation/network/NetworkManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/folders/StandardFolders.h"
#include "platform/gtk/DisplayIdleTimeSource.h"
#include "platform/gtk/DisplayProvider.h"
#include "platform/gtk/Toplevels.h"
#include "platform/gtk/WindowHost.h"
#include "platform/notifications/DistributedNotificationCenter.h"
#include "platform/notifications/SessionBusNotificationTransport.h"
#include "platform/system/IdleTimeSource.h"
#include "webbridge/session/Session.h"
#include "webbridge/views/BridgeWebSession.h"

namespace vitrane::app {

namespace {

// The content controller's display state as the store modes drive it.
class ContentStatusPort final : public StoreStatusContentController {
public:
    explicit ContentStatusPort(std::weak_ptr<ContentController> controller)
        : controller_(std::move(controller))
    {
    }

    bool isShowingScreenSaver() const override
    {
        const auto controller = controller_.lock();
        return controller && controller->isDisplaying(DisplayState::Case::screenSaver);
    }

    void setDisplayState(StoreStatusDisplayState state) override
    {
        const auto controller = controller_.lock();
        if (!controller)
            return;
        switch (state) {
        case StoreStatusDisplayState::screenSaver:
            controller->setDisplayState(DisplayState::screenSaver());
            break;
        case StoreStatusDisplayState::landingContent:
            controller->setDisplayState(DisplayState::landingContent());
            break;
        case StoreStatusDisplayState::blackout:
            controller->setDisplayState(DisplayState::blackout());
            break;
        case StoreStatusDisplayState::resetCountdownThenBlackout:
            controller->setDisplayState(DisplayState::resetCountdown(DisplayState::blackout()));
            break;
        }
    }

    void returnFromIdle() override
    {
        if (const auto controller = controller_.lock())
            controller->returnFromIdle();
    }

private:
    std::weak_ptr<ContentController> controller_;
};

// The root view controller's covers and current package.
class RootStatusPort final : public StoreStatusRootView {
public:
    explicit RootStatusPort(std::weak_ptr<RootViewController> root)
        : root_(std::move(root))
    {
    }

    void beginBlackoutMode() override
    {
        if (const auto root = root_.lock())
            root->beginBlackoutMode();
    }
    void beginQuietMode() override
    {
        if (const auto root = root_.lock())
            root->beginQuietMode();
    }
    void beginNormalMode() override
    {
        if (const auto root = root_.lock())
            root->beginNormalMode();
    }
    std::shared_ptr<core::Package> currentPackage() override
    {
        const auto root = root_.lock();
        return root ? root->currentPackage() : nullptr;
    }

private:
    std::weak_ptr<RootViewController> root_;
};

// The idle device manager as the store-status manager owns it.
class IdleDetector final : public StoreStatusIdleDetector {
public:
    explicit IdleDetector(std::unique_ptr<IdleDeviceManager> manager)
        : manager_(std::move(manager))
    {
    }

    IdleDeviceManager& manager() const { return *manager_; }

    double idleTimeout() const override { return manager_->idleTimeout(); }
    void setIdleTimeout(double seconds) override { manager_->setIdleTimeout(seconds); }
    std::optional<double> systemIdleTime() override { return manager_->systemIdleTime(); }
    void markDeviceIdle(double idleTime) override { manager_->markDeviceIdle(idleTime); }
    void setLastUserInteraction(double mediaTime) override { manager_->setLastUserInteraction(mediaTime); }
    void validateIdleTime() override { manager_->validateIdleTime(); }

private:
    std::unique_ptr<IdleDeviceManager> manager_;
};

} // namespace

// The lifecycle's attract-loop ports, handed over before the lifecycle exists and reaching the
// real video managers once bind() has made them over its session and request manager.
class LateVideoDownloads final : public LifecycleVideoDownloads {
public:
    std::shared_ptr<LifecycleVideoDownloads> target;

    void downloadVideos(const std::string& storeNumber, const std::string& productType,
        const std::string& zmmDeviceType, std::function<void(std::optional<std::string> error)> completion) override
    {
        if (target) {
            target->downloadVideos(storeNumber, productType, zmmDeviceType, std::move(completion));
            return;
        }
        if (completion)
            completion(std::string("The video download manager is not ready."));
    }
};

class LateVideos final : public LifecycleVideos {
public:
    std::shared_ptr<LifecycleVideos> target;

    void deleteZMMVideos() override
    {
        if (target)
            target->deleteZMMVideos();
    }
    void installVideos() override
    {
        if (target)
            target->installVideos();
    }
    void removeExistingVideos() override
    {
        if (target)
            target->removeExistingVideos();
    }
};

namespace {

// The documents' collaborators: those given, and for what they leave empty the application's
// analytics: the shared analytics manager becomes each package's tracker (the receiver of its
// views' user events), and it and the shared system-event log manager hold each configured
// package (weakly) for their records.
Document::Collaborators applicationDocumentCollaborators(const std::optional<Document::Collaborators>& given)
{
    auto collaborators = given.value_or(Document::Collaborators{});
    if (!collaborators.tracker)
        collaborators.tracker = AnalyticsManager::shared();
    if (!collaborators.packageConfigured) {
        collaborators.packageConfigured = [](const std::shared_ptr<core::Package>& package) {
            AnalyticsManager::shared()->setPackage(package);
            SystemEventLogManager::shared()->setPackage(package);
        };
    }
    return collaborators;
}

// The package the application bundles for the UI test: "Landing.qvpkg" in its resource folder.
std::optional<std::filesystem::path> bundledLandingPackage()
{
    const auto& resources = appResourcesFolder();
    if (!resources)
        return std::nullopt;
    const auto landing = *resources / ("Landing." + std::string(core::FileExtension::qvpkg));
    std::error_code error;
    if (!std::filesystem::is_directory(landing, error))
        return std::nullopt;
    return landing;
}

// The installed configuration profiles: those whose certificates (in the deployment's profiles
// folder, then the core's resource bundle) this computer trusts, by the system's roots or the
// deployment's. Without any certificate no profile is recognised, so the run is in production.
Configuration::Profiles checkInstalledProfiles()
{
    return core::installedConfigurationProfiles().peek().value_or(Configuration::Profiles{});
}

bool hasInstalledProfiles(const std::weak_ptr<Lifecycle>& weak)
{
    const auto lifecycle = weak.lock();
    if (!lifecycle || !lifecycle->configuration())
        return false;
    const auto profiles = lifecycle->configuration()->installedProfiles();
    return profiles && !profiles->empty();
}

} // namespace

ApplicationAssembly::ApplicationAssembly(Options options)
    : options_(std::move(options))
    , displays_(options_.displays ? options_.displays : platform::gtk::DisplayProvider::system())
    , idleTimeSource_(options_.idleTimeSource ? options_.idleTimeSource
                                              : std::make_shared<platform::gtk::DisplayIdleTimeSource>())
{
    // Before the display layer: its windows record analytics events and follow distributed
    // notifications.
    if (options_.installsProcessServices) {
        AnalyticsEvents::setShared(AnalyticsManager::shared());
        platform::DistributedNotificationCenter::defaultCenter().setTransport(
            platform::makeSessionBusNotificationTransport());
    }
    const auto lifecycle = lifecycle_;
    auto contentController = std::make_shared<std::weak_ptr<ContentController>>();

    WindowManager::Collaborators windows;
    windows.isScreenSaverOrBlackout = [contentController] {
        const auto controller = contentController->lock();
        return controller
            && (controller->isDisplaying(DisplayState::Case::screenSaver)
                || controller->isDisplaying(DisplayState::Case::blackout));
    };
    windows.displays = displays_;
    // The screensaver's windows and the store-mode cover, made below; the window manager raises
    // them over a page window that opens while they show, the cover last: a store that has closed
    // shows its dark screen over the screensaver too.
    auto screenSavers = std::make_shared<std::weak_ptr<ScreenSaverDisplays>>();
    auto rootController = std::make_shared<std::weak_ptr<RootViewController>>();
    windows.raiseCoveringWindows = [screenSavers, rootController] {
        if (const auto displays = screenSavers->lock())
            displays->raiseScreenSavers();
        if (const auto root = rootController->lock())
            root->raiseOverlay();
    };
    windows.canRaiseWindows = platform::gtk::programStacksItsWindows;
    windows.logEvent = options_.logWindowEvent;
    windows.notificationCenter = options_.notificationCenter;
    windowManager_ = WindowManager::make(std::move(windows));

    screenSavers_ = std::make_shared<ScreenSaverDisplays>(displays_,
        [displays = displays_, lifecycle, center = options_.distributedCenter](platform::gtk::DisplayID display) {
            ScreenSaverWindowController::Collaborators saver;
            saver.displays = displays;
            saver.downloadedPlaylist = [lifecycle]() -> std::optional<ui::AttractLoopPlaylist> {
                const auto owner = lifecycle->lock();
                if (!owner || !owner->session())
                    return std::nullopt;
                return VideoManager({.session = owner->session(), .installedFolder = {}, .downloadArea = {}})
                    .downloadedPlaylist(ZMMItem::ZMMType::current);
            };
            saver.hasInstalledProfiles = [lifecycle] { return hasInstalledProfiles(*lifecycle); };
            saver.distributedCenter = center;
            return ScreenSaverWindowController::make(display, std::move(saver));
        });
    *screenSavers = screenSavers_;

    RootViewController::Collaborators root;
    root.windowManager = windowManager_;
    root.arguments = options_.arguments;
    root.bundledLandingPackage
        = options_.bundledLandingPackage ? options_.bundledLandingPackage : [] { return bundledLandingPackage(); };
    root.testPackageURL = options_.testPackageURL;
    documentCollaborators_ = applicationDocumentCollaborators(options_.documentCollaborators);
    root.documentCollaborators = documentCollaborators_;
    root.notificationCenter = options_.notificationCenter;
    root_ = RootViewController::make(std::move(root));
    *rootController = root_;

    display_ = std::make_shared<RootContentDisplay>(root_, screenSavers_);

    ContentController::Collaborators content;
    content.display = display_;
    content.replacePackageArchiveReader = [lifecycle] {
        if (const auto owner = lifecycle->lock())
            owner->replacePackageArchiveReader();
    };
    contentController_ = ContentController::make(std::move(content));
    *contentController = contentController_;

    SignKitManager::Collaborators signKit;
    signKit.display = display_;
    signKit.notificationCenter = options_.notificationCenter;
    signKit.hasInstalledProfiles = [lifecycle] { return hasInstalledProfiles(*lifecycle); };
    signKit.isBuilderPreviewMode = [lifecycle] {
        const auto owner = lifecycle->lock();
        return owner && owner->mode().isBuilderPreviewMode();
    };
    signKit.bootstrappedStore = [lifecycle]() -> std::optional<core::Store> {
        const auto owner = lifecycle->lock();
        return owner && owner->session() ? owner->session()->bootstrappedStore() : std::nullopt;
    };
    signKit.bootstrappedHeroProducts = [lifecycle]() -> std::optional<std::vector<core::Product>> {
        const auto owner = lifecycle->lock();
        return owner && owner->session() ? owner->session()->bootstrappedHeroProducts() : std::nullopt;
    };
    signKit_ = SignKitManager::make(std::move(signKit));

    // The web views' pages register their presenters with the bridge's web session.
    if (options_.installsWebSession && !ui::WebSession::shared()) {
        webSession_ = std::make_shared<webbridge::BridgeWebSession>(webbridge::Session::shared());
        ui::WebSession::setShared(webSession_);
    }
    // Input in any of the program's windows ends the screensaver, once the event's dispatch is
    // over (the screensaver windows report their own input themselves).
    if (options_.observesApplicationInput) {
        platform::gtk::WindowHost::setApplicationInputObserver([](const platform::gtk::InputEvent& event) {
            if (ScreenSaverWindowController::dismisses(event.kind))
                platform::DispatchQueue::main().async([event] { ScreenSaverWindowController::applicationInput(event); });
        });
    }
}

ApplicationAssembly::~ApplicationAssembly()
{
    // The program's lifecycle and delegate go first, before the display layer they reach.
    appDelegate_.reset();
    programLifecycle_.reset();
    if (options_.observesApplicationInput)
        platform::gtk::WindowHost::setApplicationInputObserver({});
    if (webSession_ && ui::WebSession::shared() == webSession_)
        ui::WebSession::setShared(nullptr);
    tearDown();
}

std::shared_ptr<Lifecycle> ApplicationAssembly::launchLifecycle(Lifecycle::Collaborators given)
{
    auto& c = given;
    // What the launch reads before anything is made: the settings and the folders.
    if (!c.userDefaults)
        c.userDefaults = platform::UserDefaults::standard();
    if (!c.folder)
        c.folder = [](AppFolder kind) { return vitraneURL(kind); };
    if (!c.installedPackageURL)
        c.installedPackageURL = [] { return installedPackageURL(); };
    if (!c.legacyInstalledPackageURL)
        c.legacyInstalledPackageURL = [] { return legacyInstalledPackageURL(); };
    if (!c.copyLegacyItemsToNewLocation)
        c.copyLegacyItemsToNewLocation = [] { return copyLegacyItemsToNewLocation(); };

    // 1. The package folders made whole, then the lifecycle in its mode, without managers.
    const auto lifecycle = Lifecycle::prepare(c);
    const std::weak_ptr<Lifecycle> weak = lifecycle;

    // 2. The configuration; its environment switch reaches the lifecycle on the main queue (the
    //    production rule may answer from its background check).
    if (!c.configuration && c.makeConfiguration) {
        c.configuration = c.makeConfiguration([weak](EnvironmentType environment) {
            platform::DispatchQueue::main().async([weak, environment] {
                if (const auto owner = weak.lock())
                    owner->setEnvironment(environment);
            });
        });
        if (c.configuration)
            c.configuration->refreshInstalledProfiles();
    }

    // 3. The session over the configuration and both settings suites.
    if (!c.session) {
        Session::Collaborators session;
        session.packagesFolder = c.packagesFolder;
        session.legacySecretStore = c.legacySecretStore;
        c.session = std::make_shared<Session>(c.configuration, c.userDefaults, c.groupUserDefaults, std::move(session));
    }

    // 4. The request manager over the endpoint adapter. Outside production the deployment's roots
    //    join the system's: the requests and the downloads trust the retailer's test servers (TLS
    //    is verified all the same).
    if (c.configuration && !c.networkManager) {
        QVXEndpointAdapter::Collaborators adapter;
        adapter.configuration = c.configuration;
        adapter.session = c.session;
        if (c.deviceFacts)
            adapter.deviceFacts = *c.deviceFacts;
        auto endpointAdapter = std::make_shared<QVXEndpointAdapter>(std::move(adapter));
        std::string trustedRoots;
        const auto rootsFolder = foundation::deploymentRootsFolder();
        std::error_code noRoots;
        if (std::filesystem::is_directory(rootsFolder, noRoots))
            trustedRoots = serverTrustedRootsPEM(c.configuration->currentEnvironment(), rootsFolder, systemRootsFile());
        if (c.makeNetworkManager) {
            c.networkManager = c.makeNetworkManager(std::move(endpointAdapter));
        } else if (trustedRoots.empty()) {
            c.networkManager = core::NetworkRequestManager::make(std::move(endpointAdapter), 120);
        } else {
            auto session = foundation::network::SessionConfiguration::defaultConfiguration();
            session.timeoutIntervalForRequest = 120;
            session.trustedRootCertificatesPEM = trustedRoots;
            auto cache = endpointAdapter->urlCache().value_or(core::URLCache::shared());
            c.networkManager = core::NetworkRequestManager::make(std::move(endpointAdapter), std::move(session), cache);
        }
        // The content delivery network's downloads (the package's, the attract loop's) trust the
        // same roots.
        if (!c.cdnConfiguration && !trustedRoots.empty()) {
            c.cdnConfiguration = foundation::network::SessionConfiguration::defaultConfiguration();
            c.cdnConfiguration->trustedRootCertificatesPEM = std::move(trustedRoots);
        }
    }

    // 5. The translations from the group container; the errors' texts are translated by them
    //    from now on, for as long as the lifecycle holds them.
    if (!c.groupContainer)
        c.groupContainer = platform::groupContainerFolder(applicationGroupIdentifier);
    if (!c.localizationManager)
        c.localizationManager = std::make_shared<LocalizationManager>(c.groupContainer, appResourcesFolder());
    LocalizationManager::installLookup(c.localizationManager);

    // 6. What the start-up tasks ask: the permissions, the store-demo daemon, the alerts, the
    //    location.
    if (!c.permissionProvider)
        c.permissionProvider = PermissionProvider::makeDefault();
    if (!c.demodManager)
        c.demodManager = QVADemodManager::sharedManager();
    if (!c.alertPresenter)
        c.alertPresenter = std::make_shared<WindowAlertPresenter>();
    if (!c.locationManager)
        c.locationManager = std::make_shared<LocationManager>(c.locationProvider);
    const auto currentLocation = [location = c.locationManager]() -> std::optional<platform::Coordinate> {
        if (const auto& current = location->currentLocation())
            return current->coordinate;
        return std::nullopt;
    };

    // 7. The package archive reader of the first documents, and the maker of fresh ones.
    if (!c.makePackageArchiveReader)
        c.makePackageArchiveReader = [] { return std::make_shared<const core::PackageArchiveReader>(); };
    if (!c.packageArchiveReader)
        c.packageArchiveReader = c.makePackageArchiveReader();

    // 8. The registration over the request manager, downloading below the user's cache folder.
    const auto cachedFolder = [caches = c.cachesFolder](AppFolder kind) {
        return caches ? *caches / subPath(kind) : vitraneURL(kind, true);
    };
    if (c.networkManager && !c.registrationManager) {
        RegistrationManager::Collaborators registration;
        registration.session = c.session;
        registration.requestManager = c.networkManager;
        registration.packageArchiveReader = c.packageArchiveReader;
        registration.configuration = c.configuration;
        registration.folder = c.folder;
        registration.downloadFolder = cachedFolder(AppFolder::packages);
        if (c.deviceFacts)
            registration.deviceFacts = *c.deviceFacts;
        if (c.cdnConfiguration)
            registration.cdnConfiguration = *c.cdnConfiguration;
        registration.currentLocation = currentLocation;
        c.registrationManager = std::make_shared<RegistrationManager>(std::move(registration));
    }

    // 9. The staff's sign-on: the program's window opens the configuration's sign-on address,
    //    production's for the production service, this run's environment's for the test service.
    if (!c.signOnClient) {
        c.signOnClient = SignOnClient::makeDefault(
            [configuration = std::weak_ptr<Configuration>(c.configuration)](int service) -> std::optional<std::string> {
                const auto current = configuration.lock();
                if (!current)
                    return std::nullopt;
                const auto environment = service == 0 ? EnvironmentType::production : current->currentEnvironment();
                if (service != 0 && environment == EnvironmentType::production)
                    return std::nullopt;
                return signOnURL(environment, *current);
            });
    }
    if (!c.keyloomManager) {
        KeyloomBrimholdManager::Collaborators keyloom;
        keyloom.client = c.signOnClient;
        keyloom.userDefaults = c.userDefaults;
        keyloom.testUserName
            = [configuration = std::weak_ptr<Configuration>(c.configuration)]() -> std::optional<std::string> {
            const auto current = configuration.lock();
            return current ? signOnTestUserName(current->currentEnvironment(), *current) : std::nullopt;
        };
        keyloom.presentError = [presenter = c.alertPresenter, texts = c.localizationManager](const SignOnError& error) {
            presenter->present(startupalerts::signOnFailed(*texts, error));
        };
        c.keyloomManager = std::make_shared<KeyloomBrimholdManager>(std::move(keyloom));
    }

    // 10. The server's reachability, and the bootstrap of the first content, which starts the
    //     registration sequence when the content is ready.
    if (c.networkManager && !c.serverReachability)
        c.serverReachability
            = ServerReachabilityManager::make({.requestManager = c.networkManager, .pathMonitors = {}});
    if (!c.downloadAndBootstrapManager && c.registrationManager) {
        PackageDownloadManager::Collaborators bootstrap;
        bootstrap.session = c.session;
        bootstrap.requestManager = c.networkManager;
        bootstrap.registrationManager = c.registrationManager;
        bootstrap.makeVideoDownloadManager = [session = c.session, network = c.networkManager,
                                                 configuration = c.configuration,
                                                 area = cachedFolder(AppFolder::videos), cdn = c.cdnConfiguration] {
            VideoDownloadManager::Collaborators videos;
            videos.session = session;
            videos.requestManager = network;
            videos.configuration = configuration;
            videos.downloadArea = area;
            if (cdn)
                videos.cdnConfiguration = *cdn;
            return std::make_shared<VideoDownloadManager>(std::move(videos));
        };
        bootstrap.currentLocation = currentLocation;
        // Weak: the lifecycle owns the manager.
        bootstrap.isBuilderPreviewMode = [weak] {
            const auto owner = weak.lock();
            return owner && owner->mode().isBuilderPreviewMode();
        };
        bootstrap.startRegistrationSequence = [weak] {
            if (const auto owner = weak.lock())
                owner->startSequence(Lifecycle::Sequence::registration, false);
        };
        c.downloadAndBootstrapManager = std::make_shared<PackageDownloadManager>(std::move(bootstrap));
    }

    // 11. The corporate roots' check, the builder's runtime preview settings (answering to the
    //     lifecycle), the store manager of each store-hours request and the authorization manager
    //     made at its first read.
    if (!c.certificateManager)
        c.certificateManager = std::make_shared<RootCertificateManager>();
    if (!c.runtimePreviewSettingsManager)
        c.runtimePreviewSettingsManager = std::make_shared<RuntimePreviewSettingsManager>(weak);
    c.makeStoreManager = [given = std::move(c.makeStoreManager), network = c.networkManager] {
        auto manager = given ? given() : nullptr;
        if (!manager)
            manager = std::make_shared<StoreManager>(StoreManager::Collaborators{
                .networkManager = [network] { return network; }, .systemDataService = nullptr});
        return manager;
    };
    if (c.networkManager && !c.makeAuthorizationManager) {
        c.makeAuthorizationManager = [weak, session = c.session, network = c.networkManager,
                                         configuration = c.configuration, currentLocation,
                                         secrets = c.credentialStore, facts = c.deviceFacts] {
            AuthorizationManager::Collaborators authorization;
            authorization.session = session;
            authorization.requestManager = network;
            authorization.currentLocation = currentLocation;
            authorization.isBuilderPreview = [weak] {
                const auto owner = weak.lock();
                return owner && owner->mode().isBuilderPreviewMode();
            };
            authorization.environment = [configuration] { return configuration->currentEnvironment(); };
            authorization.secretStore = secrets;
            if (facts)
                authorization.deviceFacts = *facts;
            return std::make_shared<AuthorizationManager>(std::move(authorization));
        };
    }

    // 12. The lifecycle takes them all and starts its first sequence.
    lifecycle->launch(std::move(c));
    return lifecycle;
}
void ApplicationAssembly::launchProgram(ProgramLaunch launch)
{
    if (programLifecycle_)
        return;
    const auto defaults = launch.userDefaults ? launch.userDefaults : platform::UserDefaults::standard();
    // Set once the launch has returned, as the configuration's and the log timers' reach.
    auto launched = std::make_shared<std::weak_ptr<Lifecycle>>();
    Lifecycle::Collaborators collaborators;
    collaborators.userDefaults = defaults;
    collaborators.groupUserDefaults = platform::UserDefaults::suite(std::string(applicationGroupIdentifier));
    // The configuration names the bootstrapped store through the lifecycle's session.
    collaborators.makeConfiguration = [defaults, launched](std::function<void(EnvironmentType)> setEnvironment) {
        Configuration::Settings settings;
        settings.packagesFolder = vitraneURL(AppFolder::packages, false);
        settings.defaults = defaults;
        settings.profileCheck = checkInstalledProfiles;
        settings.setEnvironment = std::move(setEnvironment);
        settings.appVersion = VITRANE_APP_VERSION;
        settings.bootstrappedStoreNumber = [launched]() -> std::optional<std::string> {
            const auto lifecycle = launched->lock();
            if (!lifecycle || !lifecycle->session())
                return std::nullopt;
            if (auto store = lifecycle->session()->bootstrappedStore())
                return store->storeNumber;
            return std::nullopt;
        };
        return std::make_shared<Configuration>(std::move(settings));
    };
    // The log timers read the configuration in force at each start.
    collaborators.logTimers = std::make_shared<AppLogTimers>([launched] {
        const auto lifecycle = launched->lock();
        return lifecycle ? std::shared_ptr<const ConfigurationGetValueProtocol>(lifecycle->configuration()) : nullptr;
    });
    collaborators.exit = std::move(launch.exit);
    // The root view controller, the content controller, the store-status manager, the web bridge
    // side and the push manager of the display layer.
    fill(collaborators);
    programLifecycle_ = launchLifecycle(std::move(collaborators));
    const auto& lifecycle = programLifecycle_;
    lifecycle->setStartupFailureReporter(std::move(launch.reportStartupFailure));
    *launched = lifecycle;
    SystemInformation::setApplicationLifecycle(lifecycle);
    // The settings window's content tab and the store search window reach it from here.
    SettingsZudContent::setApplicationLifecycle([weak = std::weak_ptr<Lifecycle>(lifecycle)] { return weak.lock(); });

    SharedAppDelegate::Collaborators delegate;
    delegate.lifecycle = lifecycle;
    delegate.userDefaults = defaults;
    delegate.version = VITRANE_APP_VERSION;
    // The store list's manager reads the lifecycle's request manager at each request.
    delegate.storeManager = std::make_shared<StoreManager>(StoreManager::Collaborators{
        [weak = std::weak_ptr<Lifecycle>(lifecycle)]() -> std::shared_ptr<core::NetworkRequestManager> {
            const auto owner = weak.lock();
            return owner ? owner->networkManager() : nullptr;
        },
        nullptr});
    // What the image service downloads by address (a package's pictures and clips named by URL)
    // trusts the roots of the program's other downloads.
    if (const auto& cdn = lifecycle->cdnConfiguration())
        core::ImageService::shared()->setWebClient(
            std::make_shared<foundation::network::NetworkManager>(*cdn, std::nullopt, nullptr, nullptr));
    // Request managers of their own for the binding-browser and image services, apart from the
    // lifecycle's: their requests never share a queue with the launch's. They trust the roots the
    // lifecycle's requests trust (outside production, the deployment's too).
    if (lifecycle->configuration()) {
        delegate.makeServiceRequestManager = [weak = std::weak_ptr<Lifecycle>(lifecycle)]()
            -> std::shared_ptr<core::NetworkRequestManager> {
            const auto root = weak.lock();
            if (!root)
                return nullptr;
            QVXEndpointAdapter::Collaborators adapter;
            adapter.configuration = root->configuration();
            adapter.session = root->session();
            auto endpointAdapter = std::make_shared<QVXEndpointAdapter>(std::move(adapter));
            if (!root->networkManager())
                return core::NetworkRequestManager::make(std::move(endpointAdapter), 120);
            auto session = root->networkManager()->session()->configuration();
            session.timeoutIntervalForRequest = 120;
            auto cache = endpointAdapter->urlCache().value_or(core::URLCache::shared());
            return core::NetworkRequestManager::make(std::move(endpointAdapter), std::move(session), cache);
        };
    }
    appDelegate_ = std::make_shared<SharedAppDelegate>(std::move(delegate));
}

void ApplicationAssembly::end()
{
    if (programLifecycle_)
        programLifecycle_->cancelAllSequences();
    tearDown();
    UserNotificationCenter::current()->setDelegate(nullptr);
    // While the queues their configuration's lock uses still exist.
    core::SystemDataService::shared()->configure(nullptr);
    core::BindingBrowserService::shared()->configure(nullptr, nullptr);
    core::ImageService::shared()->configure(nullptr, nullptr);
    core::ImageService::shared()->setWebClient(nullptr);
    if (options_.installsProcessServices)
        platform::DistributedNotificationCenter::defaultCenter().setTransport(nullptr);
}

void ApplicationAssembly::fill(Lifecycle::Collaborators& collaborators)
{
    collaborators.rootViewController = root_;
    collaborators.contentController = contentController_;
    collaborators.signKitManager = signKit_;
    collaborators.documentCollaborators = documentCollaborators_;
    // The push manager is made at its first read, after bind() has made the video managers.
    collaborators.makePushManager = [this](Lifecycle& lifecycle, bool isSarvoPersistentStore) {
        return makePushManager(lifecycle, isSarvoPersistentStore, videoDownloads_);
    };
    lateVideoDownloads_ = std::make_shared<LateVideoDownloads>();
    lateVideos_ = std::make_shared<LateVideos>();
    collaborators.videoDownloadManager = lateVideoDownloads_;
    collaborators.videoManager = lateVideos_;
    // The builder's packages open through the root view and content controllers.
    BuilderPackageLoader::Collaborators loader;
    loader.rootViewController = [root = std::weak_ptr<RootViewController>(root_)] { return root.lock(); };
    loader.contentController
        = [content = std::weak_ptr<ContentController>(contentController_)] { return content.lock(); };
    loader.notificationCenter = options_.notificationCenter;
    collaborators.builderPackageLoader = BuilderPackageLoader::make(std::move(loader));
    collaborators.bridgeMessageHandler = BridgeMessageHandler::port();
    collaborators.didMakeManagers = [this, earlier = std::move(collaborators.didMakeManagers)](
                                        const std::shared_ptr<Lifecycle>& lifecycle) {
        if (earlier)
            earlier(lifecycle);
        bind(lifecycle);
    };
}

void ApplicationAssembly::bind(const std::shared_ptr<Lifecycle>& lifecycle)
{
    if (storeStatus_ || !lifecycle)
        return;
    *lifecycle_ = lifecycle;
    windowManager_->setLifecycle(lifecycle);
    root_->setLifecycle(lifecycle);
    contentController_->setLifecycle(lifecycle);

    if (lifecycle->session() && lifecycle->networkManager()) {
        VideoManager::Collaborators videos;
        videos.session = lifecycle->session();
        videoManager_ = std::make_shared<VideoManager>(std::move(videos));
        VideoDownloadManager::Collaborators downloads;
        downloads.session = lifecycle->session();
        downloads.requestManager = lifecycle->networkManager();
        downloads.videoManager = videoManager_;
        downloads.configuration = lifecycle->configuration();
        // The content checks' media come from the same content delivery network as the package,
        // trusting the same roots (the deployment's, outside production).
        if (const auto& cdn = lifecycle->cdnConfiguration())
            downloads.cdnConfiguration = *cdn;
        videoDownloads_ = std::make_shared<VideoDownloadManager>(std::move(downloads));
        if (lateVideoDownloads_)
            lateVideoDownloads_->target = std::make_shared<LifecycleVideoDownloadsAdapter>(videoDownloads_);
        if (lateVideos_)
            lateVideos_->target = std::make_shared<LifecycleVideosAdapter>(videoManager_);
    }

    // The log archives go to the server through the lifecycle's session and request manager, and
    // a refused one is reported while the server can be reached.
    if (lifecycle->session() && lifecycle->networkManager()) {
        FileUploadRequestHandler::Collaborators uploads;
        uploads.requestManager = lifecycle->networkManager();
        uploads.session = lifecycle->session();
        if (lifecycle->deviceFacts())
            uploads.deviceFacts = *lifecycle->deviceFacts();
        uploadHandler_ = std::make_shared<FileUploadRequestHandler>(std::move(uploads));
        LogUploader::setRequestHandler(uploadHandler_);
    }
    LogUploader::setServerReachability(lifecycle->serverReachability());

    auto status = StoreStatusManager::lifecycleCollaborators(lifecycle);
    status.contentController = std::make_shared<ContentStatusPort>(contentController_);
    status.rootViewController = std::make_shared<RootStatusPort>(root_);
    status.makeIdleDetector = [this, source = idleTimeSource_](double timeout, std::function<void()> idleStarted,
                                  std::function<void()> idleEnded) -> std::unique_ptr<StoreStatusIdleDetector> {
        auto detector = std::make_unique<IdleDetector>(
            std::make_unique<IdleDeviceManager>(source, timeout, std::move(idleStarted), std::move(idleEnded)));
        idleDeviceManager_ = &detector->manager();
        return detector;
    };
    storeStatus_ = StoreStatusManager::make(std::move(status));
    lifecycle->setStoreStatusManager(storeStatus_);

    // Each new document brings its package's idle time-out.
    std::weak_ptr<StoreStatusManager> weakStatus = storeStatus_;
    documentWatch_ = root_->currentDocumentPublished().publisher().sink(
        [weakStatus](const std::weak_ptr<Document>& current) {
            const auto status = weakStatus.lock();
            if (!status)
                return;
            const auto document = current.lock();
            status->currentDocumentDidChange(document ? document->package() : nullptr);
        });

    // The root view is loaded once its lifecycle is there (under the UI-test argument it opens
    // the bundled landing package).
    root_->viewDidLoad();
}

std::shared_ptr<BasePushManager> ApplicationAssembly::makePushManager(
    Lifecycle& lifecycle, bool isSarvoPersistentStore, std::shared_ptr<VideoDownloadManager> videoDownloads)
{
    PushManager::Collaborators push;
    push.videoDownloadManager = std::move(videoDownloads);
    push.lifecycle = lifecycle.weak_from_this();
    push.session = lifecycle.session();
    push.configuration = lifecycle.configuration();
    push.networkManager = lifecycle.networkManager();
    push.registrationManager = lifecycle.registrationManager();
    push.videoManager = lifecycle.videoManager();
    std::weak_ptr<StoreStatusManager> status = std::dynamic_pointer_cast<StoreStatusManager>(lifecycle.storeStatusManager());
    push.storeStatusMode = [status] {
        const auto manager = status.lock();
        return manager ? manager->statusMode : StoreStatusMode::normal;
    };
    push.saveStoreHours = [status](const core::Store::StoreHours& hours) {
        if (const auto manager = status.lock())
            manager->saveStoreHours(hours);
    };
    std::weak_ptr<ContentController> content = std::dynamic_pointer_cast<ContentController>(lifecycle.contentController());
    push.isScreenSaverShowing = [content] {
        const auto controller = content.lock();
        return controller && controller->isDisplaying(DisplayState::Case::screenSaver);
    };
    std::weak_ptr<RootViewController> root = std::dynamic_pointer_cast<RootViewController>(lifecycle.rootViewController());
    push.currentPackage = [root]() -> std::shared_ptr<core::Package> {
        const auto controller = root.lock();
        return controller ? controller->currentPackage() : nullptr;
    };
    push.packagesFolder = [] { return vitraneURL(AppFolder::packages, false); };
    // The interrupted log uploads are tried again while the lifecycle's server can be reached.
    push.checkPendingUploads = [reachability = std::weak_ptr<ServerReachabilityManager>(lifecycle.serverReachability())] {
        if (const auto server = reachability.lock())
            LogUploader::checkPendingUploads(*server, *platform::UserDefaults::standard());
    };
    return vitrane::app::makePushManager(isSarvoPersistentStore, std::move(push));
}

void ApplicationAssembly::tearDown()
{
    documentWatch_ = {};
    // The uploads no longer reach the lifecycle's request manager once the layer is gone.
    if (uploadHandler_) {
        if (LogUploader::requestHandler() == uploadHandler_)
            LogUploader::setRequestHandler(nullptr);
        LogUploader::setServerReachability({});
        uploadHandler_ = nullptr;
    }
    if (screenSavers_)
        screenSavers_->closeScreenSavers();
    if (windowManager_) {
        windowManager_->closeAllWindows();
        windowManager_->setDocument(nullptr);
    }
    if (root_)
        root_->closeCurrentDocument();
}

} // namespace vitrane::app
