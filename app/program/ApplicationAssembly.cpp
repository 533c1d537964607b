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
#include "app/logging/SystemEventLogManager.h"
#include "app/ports/AnalyticsEvents.h"
#include "app/program/SharedAppDelegate.h"
#include "app/program/UserNotificationCenter.h"
#include "app/registration/RegistrationManager.h"
#include "app/server/AuthorizationManager.h"
#include "app/server/DeviceFacts.h"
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
#include "app/shell/RootViewController.h"
#include "app/shell/ScreenSaverDisplays.h"
#include "app/shell/WindowManager.h"
#include "app/store/StoreManager.h"
#include "app/store/StoreStatusManager.h"
#include "app/support/AppResources.h"
#include "app/videos/VideoDownloadManager.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/assets/ImageService.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/bindingbrowser/BindingBrowserService.h"
#include "content/dataservices/ConfigurationProfile.h"
#include "content/dataservices/Store.h"
#include "content/dataservices/SystemDataService.h"
#include "foundation/core/ResourceFolders.h"
#include "foundation/network/NetworkManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/folders/StandardFolders.h"
#include "platform/gtk/DisplayIdleTimeSource.h"
#include "platform/gtk/DisplayProvider.h"
#include "platform/gtk/WindowHost.h"
#include "platform/notifications/DistributedNotificationCenter.h"
#include "platform/notifications/SessionBusNotificationTransport.h"
#include "platform/system/IdleTimeSource.h"
#include "webbridge/views/BridgeWebSession.h"

namespace vitrane::app {

namespace {

using Collaborators = Lifecycle::Collaborators;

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

// The installed configuration profiles: those whose certificates (in the deployment's profiles
// folder, then the core's resource bundle) this computer trusts, by the system's roots or the
// deployment's. Without any certificate no profile is recognised, so the run is in production.
Configuration::Profiles checkInstalledProfiles()
{
    return core::installedConfigurationProfiles().peek().value_or(Configuration::Profiles{});
}

// ---- The seams: what a caller (a test) gives is kept, what it leaves empty is the program's own.

// A collaborator the caller gave is kept; one left empty is made now, from what is made before it.
template <class Collaborator, class Make>
void keepOrMake(Collaborator& collaborator, Make&& make)
{
    if (!collaborator)
        collaborator = make();
}

// The program's own for every seam that needs nothing made before it: the settings, the folders,
// the first sequence's package checks and the maker of archive readers.
Collaborators withProgramDefaults(Collaborators given)
{
    auto collaborators = std::move(given);
    keepOrMake(collaborators.userDefaults, [] { return platform::UserDefaults::standard(); });
    keepOrMake(collaborators.folder, [] { return [](AppFolder kind) { return vitraneURL(kind); }; });
    keepOrMake(collaborators.installedPackageURL, [] { return [] { return installedPackageURL(); }; });
    keepOrMake(collaborators.legacyInstalledPackageURL, [] { return [] { return legacyInstalledPackageURL(); }; });
    keepOrMake(
        collaborators.copyLegacyItemsToNewLocation, [] { return [] { return copyLegacyItemsToNewLocation(); }; });
    keepOrMake(collaborators.makePackageArchiveReader,
        [] { return [] { return std::make_shared<const core::PackageArchiveReader>(); }; });
    return collaborators;
}

// ---- The lifecycle's managers, one maker each, in the start's order.

// The program's configuration of this computer's profiles; it names the bootstrapped store
// through the lifecycle's session.
auto programConfiguration(std::shared_ptr<platform::UserDefaults> defaults, std::weak_ptr<Lifecycle> lifecycle)
{
    return [defaults = std::move(defaults), lifecycle = std::move(lifecycle)](
               std::function<void(EnvironmentType)> setEnvironment) {
        Configuration::Settings settings;
        settings.packagesFolder = vitraneURL(AppFolder::packages, false);
        settings.defaults = defaults;
        settings.profileCheck = checkInstalledProfiles;
        settings.setEnvironment = std::move(setEnvironment);
        settings.appVersion = VITRANE_APP_VERSION;
        settings.bootstrappedStoreNumber = [lifecycle]() -> std::optional<std::string> {
            const auto owner = lifecycle.lock();
            if (!owner || !owner->session())
                return std::nullopt;
            if (auto store = owner->session()->bootstrappedStore())
                return store->storeNumber;
            return std::nullopt;
        };
        return std::make_shared<Configuration>(std::move(settings));
    };
}

// The configuration by the caller's factory (none without one); its environment switch reaches
// the lifecycle on the main queue (the production rule may answer from its background check).
std::shared_ptr<Configuration> makeConfiguration(
    const Collaborators& collaborators, const std::weak_ptr<Lifecycle>& weak)
{
    if (!collaborators.makeConfiguration)
        return nullptr;
    auto configuration = collaborators.makeConfiguration([weak](EnvironmentType environment) {
        platform::DispatchQueue::main().async([weak, environment] {
            if (const auto owner = weak.lock())
                owner->setEnvironment(environment);
        });
    });
    if (configuration)
        configuration->refreshInstalledProfiles();
    return configuration;
}

// The session over the configuration and both settings suites.
std::shared_ptr<Session> makeSession(const Collaborators& collaborators)
{
    Session::Collaborators session;
    session.packagesFolder = collaborators.packagesFolder;
    session.legacySecretStore = collaborators.legacySecretStore;
    return std::make_shared<Session>(
        collaborators.configuration, collaborators.userDefaults, collaborators.groupUserDefaults, std::move(session));
}

// The request manager over the endpoint adapter (none without a configuration). Outside
// production the deployment's roots join the system's: the requests and the downloads trust the
// retailer's test servers (TLS is verified all the same); the content delivery network's
// downloads (the package's, the attract loop's) trust the same roots.
std::shared_ptr<core::NetworkRequestManager> makeNetworkManager(Collaborators& collaborators)
{
    const auto& configuration = collaborators.configuration;
    if (!configuration)
        return nullptr;
    QVXEndpointAdapter::Collaborators adapter;
    adapter.configuration = configuration;
    adapter.session = collaborators.session;
    if (collaborators.deviceFacts)
        adapter.deviceFacts = *collaborators.deviceFacts;
    auto endpointAdapter = std::make_shared<QVXEndpointAdapter>(std::move(adapter));
    std::string trustedRoots;
    const auto rootsFolder = foundation::deploymentRootsFolder();
    std::error_code noRoots;
    if (std::filesystem::is_directory(rootsFolder, noRoots))
        trustedRoots = serverTrustedRootsPEM(configuration->currentEnvironment(), rootsFolder, systemRootsFile());
    std::shared_ptr<core::NetworkRequestManager> manager;
    if (collaborators.makeNetworkManager) {
        manager = collaborators.makeNetworkManager(std::move(endpointAdapter));
    } else if (trustedRoots.empty()) {
        manager = core::NetworkRequestManager::make(std::move(endpointAdapter), 120);
    } else {
        auto session = foundation::network::SessionConfiguration::defaultConfiguration();
        session.timeoutIntervalForRequest = 120;
        session.trustedRootCertificatesPEM = trustedRoots;
        auto cache = endpointAdapter->urlCache().value_or(core::URLCache::shared());
        manager = core::NetworkRequestManager::make(std::move(endpointAdapter), std::move(session), cache);
    }
    if (!collaborators.cdnConfiguration && !trustedRoots.empty()) {
        collaborators.cdnConfiguration = foundation::network::SessionConfiguration::defaultConfiguration();
        collaborators.cdnConfiguration->trustedRootCertificatesPEM = std::move(trustedRoots);
    }
    return manager;
}

// Where the location manager says the computer is, for the requests that send it.
std::function<std::optional<platform::Coordinate>()> currentLocation(std::shared_ptr<LocationManager> location)
{
    return [location = std::move(location)]() -> std::optional<platform::Coordinate> {
        if (const auto& current = location->currentLocation())
            return current->coordinate;
        return std::nullopt;
    };
}

// A folder below the user's cache folder (the given one in a test).
std::filesystem::path cachedFolder(const Collaborators& collaborators, AppFolder kind)
{
    return collaborators.cachesFolder ? *collaborators.cachesFolder / subPath(kind) : vitraneURL(kind, true);
}

// The registration over the request manager (none without one), downloading below the user's
// cache folder.
std::shared_ptr<RegistrationManager> makeRegistrationManager(const Collaborators& collaborators)
{
    if (!collaborators.networkManager)
        return nullptr;
    RegistrationManager::Collaborators registration;
    registration.session = collaborators.session;
    registration.requestManager = collaborators.networkManager;
    registration.packageArchiveReader = collaborators.packageArchiveReader;
    registration.configuration = collaborators.configuration;
    registration.folder = collaborators.folder;
    registration.downloadFolder = cachedFolder(collaborators, AppFolder::packages);
    if (collaborators.deviceFacts)
        registration.deviceFacts = *collaborators.deviceFacts;
    if (collaborators.cdnConfiguration)
        registration.cdnConfiguration = *collaborators.cdnConfiguration;
    registration.currentLocation = currentLocation(collaborators.locationManager);
    return std::make_shared<RegistrationManager>(std::move(registration));
}

// The staff's sign-on: the program's window opens the configuration's sign-on address,
// production's for the production service, this run's environment's for the test service.
std::shared_ptr<SignOnClient> makeSignOnClient(const Collaborators& collaborators)
{
    return SignOnClient::makeDefault(
        [configuration = std::weak_ptr<Configuration>(collaborators.configuration)](
            int service) -> std::optional<std::string> {
            const auto current = configuration.lock();
            if (!current)
                return std::nullopt;
            const auto environment = service == 0 ? EnvironmentType::production : current->currentEnvironment();
            if (service != 0 && environment == EnvironmentType::production)
                return std::nullopt;
            return signOnURL(environment, *current);
        });
}

// The sign-on's manager over the client; its errors are shown through the alert presenter.
std::shared_ptr<KeyloomBrimholdManager> makeKeyloomManager(const Collaborators& collaborators)
{
    KeyloomBrimholdManager::Collaborators keyloom;
    keyloom.client = collaborators.signOnClient;
    keyloom.userDefaults = collaborators.userDefaults;
    keyloom.testUserName
        = [configuration = std::weak_ptr<Configuration>(collaborators.configuration)]() -> std::optional<std::string> {
        const auto current = configuration.lock();
        return current ? signOnTestUserName(current->currentEnvironment(), *current) : std::nullopt;
    };
    keyloom.presentError = [presenter = collaborators.alertPresenter,
                               texts = collaborators.localizationManager](const SignOnError& error) {
        presenter->present(startupalerts::signOnFailed(*texts, error));
    };
    return std::make_shared<KeyloomBrimholdManager>(std::move(keyloom));
}

// The server's reachability over the request manager (none without one).
std::shared_ptr<ServerReachabilityManager> makeServerReachability(const Collaborators& collaborators)
{
    if (!collaborators.networkManager)
        return nullptr;
    return ServerReachabilityManager::make({.requestManager = collaborators.networkManager, .pathMonitors = {}});
}

// The bootstrap of the first content (none without a registration), which starts the
// registration sequence when the content is ready; it makes a video download manager per content.
std::shared_ptr<PackageDownloadManager> makeBootstrap(
    const Collaborators& collaborators, const std::weak_ptr<Lifecycle>& weak)
{
    if (!collaborators.registrationManager)
        return nullptr;
    PackageDownloadManager::Collaborators bootstrap;
    bootstrap.session = collaborators.session;
    bootstrap.requestManager = collaborators.networkManager;
    bootstrap.registrationManager = collaborators.registrationManager;
    bootstrap.makeVideoDownloadManager = [session = collaborators.session, network = collaborators.networkManager,
                                             configuration = collaborators.configuration,
                                             area = cachedFolder(collaborators, AppFolder::videos),
                                             cdn = collaborators.cdnConfiguration] {
        VideoDownloadManager::Collaborators videos;
        videos.session = session;
        videos.requestManager = network;
        videos.configuration = configuration;
        videos.downloadArea = area;
        if (cdn)
            videos.cdnConfiguration = *cdn;
        return std::make_shared<VideoDownloadManager>(std::move(videos));
    };
    bootstrap.currentLocation = currentLocation(collaborators.locationManager);
    // Weak: the lifecycle owns the manager.
    bootstrap.isBuilderPreviewMode = [weak] {
        const auto owner = weak.lock();
        return owner && owner->mode().isBuilderPreviewMode();
    };
    bootstrap.startRegistrationSequence = [weak] {
        if (const auto owner = weak.lock())
            owner->startSequence(Lifecycle::Sequence::registration, false);
    };
    return std::make_shared<PackageDownloadManager>(std::move(bootstrap));
}

// The store manager of each store-hours request: the caller's, else one over the request manager.
std::function<std::shared_ptr<StoreManager>()> storeManagerFactory(const Collaborators& collaborators)
{
    return [given = collaborators.makeStoreManager, network = collaborators.networkManager] {
        auto manager = given ? given() : nullptr;
        if (!manager)
            manager = std::make_shared<StoreManager>(StoreManager::Collaborators{
                .networkManager = [network] { return network; }, .systemDataService = nullptr});
        return manager;
    };
}

// The authorization manager made at its first read (none without a request manager).
std::function<std::shared_ptr<AuthorizationManager>()> authorizationFactory(
    const Collaborators& collaborators, const std::weak_ptr<Lifecycle>& weak)
{
    if (!collaborators.networkManager)
        return nullptr;
    return [weak, session = collaborators.session, network = collaborators.networkManager,
               configuration = collaborators.configuration, location = currentLocation(collaborators.locationManager),
               secrets = collaborators.credentialStore, facts = collaborators.deviceFacts] {
        AuthorizationManager::Collaborators authorization;
        authorization.session = session;
        authorization.requestManager = network;
        authorization.currentLocation = location;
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

// The request managers of their own for the binding-browser and image services, apart from the
// lifecycle's: their requests never share a queue with the launch's. They trust the roots the
// lifecycle's requests trust (outside production, the deployment's too).
std::function<std::shared_ptr<core::NetworkRequestManager>()> serviceRequestManagers(std::weak_ptr<Lifecycle> weak)
{
    return [weak = std::move(weak)]() -> std::shared_ptr<core::NetworkRequestManager> {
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

} // namespace

ApplicationAssembly::ApplicationAssembly(Options options)
    : options_(std::move(options))
    , displays_(options_.displays ? options_.displays : platform::gtk::DisplayProvider::system())
    , idleTimeSource_(options_.idleTimeSource ? options_.idleTimeSource
                                              : std::make_shared<platform::gtk::DisplayIdleTimeSource>())
{
    // Before anything else: the display layer's windows record analytics events and follow
    // distributed notifications.
    if (options_.installsProcessServices) {
        AnalyticsEvents::setShared(AnalyticsManager::shared());
        platform::DistributedNotificationCenter::defaultCenter().setTransport(
            platform::makeSessionBusNotificationTransport());
    }
    documentCollaborators_ = applicationDocumentCollaborators(options_.documentCollaborators);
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
    return assemble(std::move(given), nullptr, false);
}

std::shared_ptr<Lifecycle> ApplicationAssembly::launch(Lifecycle::Collaborators given)
{
    return assemble(std::move(given), this, false);
}

std::shared_ptr<Lifecycle> ApplicationAssembly::assemble(
    Lifecycle::Collaborators given, ApplicationAssembly* layer, bool program)
{
    // The seams the caller left empty that need nothing made before them: the program's own.
    auto collaborators = withProgramDefaults(std::move(given));
    // 1. The package folders made whole, then the lifecycle in its mode, without managers;
    //    everything made next reaches it weakly.
    const auto lifecycle = Lifecycle::prepare(collaborators);
    const std::weak_ptr<Lifecycle> weak = lifecycle;
    // 2. The program's configuration of this computer's profiles, and its log timers, which read
    //    the configuration in force at each start.
    if (program) {
        collaborators.makeConfiguration = programConfiguration(collaborators.userDefaults, weak);
        collaborators.logTimers = std::make_shared<AppLogTimers>([weak] {
            const auto owner = weak.lock();
            return owner ? std::shared_ptr<const ConfigurationGetValueProtocol>(owner->configuration()) : nullptr;
        });
    }
    // 3. The configuration, the session over it, the request manager over both.
    keepOrMake(collaborators.configuration, [&] { return makeConfiguration(collaborators, weak); });
    keepOrMake(collaborators.session, [&] { return makeSession(collaborators); });
    keepOrMake(collaborators.networkManager, [&] { return makeNetworkManager(collaborators); });
    // 4. The translations from the group container; the errors' texts are translated by them
    //    from now on, for as long as the lifecycle holds them.
    keepOrMake(collaborators.groupContainer, [] { return platform::groupContainerFolder(applicationGroupIdentifier); });
    keepOrMake(collaborators.localizationManager,
        [&] { return std::make_shared<LocalizationManager>(collaborators.groupContainer, appResourcesFolder()); });
    LocalizationManager::installLookup(collaborators.localizationManager);
    // 5. What the start-up tasks ask: the permissions, the store-demo daemon, the alerts, the
    //    location (the registration, the bootstrap and the authorization send it).
    keepOrMake(collaborators.permissionProvider, [] { return PermissionProvider::makeDefault(); });
    keepOrMake(collaborators.demodManager, [] { return QVADemodManager::sharedManager(); });
    keepOrMake(collaborators.alertPresenter, [] { return std::make_shared<WindowAlertPresenter>(); });
    keepOrMake(collaborators.locationManager,
        [&] { return std::make_shared<LocationManager>(collaborators.locationProvider); });
    // 6. The package archive reader of the first documents, then the registration over the
    //    request manager.
    keepOrMake(collaborators.packageArchiveReader, [&] { return collaborators.makePackageArchiveReader(); });
    keepOrMake(collaborators.registrationManager, [&] { return makeRegistrationManager(collaborators); });
    // 7. The attract loops' managers over the session and request manager (the display layer's).
    if (layer)
        layer->makeVideoManagers(collaborators);
    // 8. The staff's sign-on, the server's reachability and the bootstrap of the first content.
    keepOrMake(collaborators.signOnClient, [&] { return makeSignOnClient(collaborators); });
    keepOrMake(collaborators.keyloomManager, [&] { return makeKeyloomManager(collaborators); });
    keepOrMake(collaborators.serverReachability, [&] { return makeServerReachability(collaborators); });
    keepOrMake(collaborators.downloadAndBootstrapManager, [&] { return makeBootstrap(collaborators, weak); });
    // 9. The corporate roots' check, the builder's runtime preview settings (answering to the
    //    lifecycle), the store manager of each store-hours request and the authorization manager
    //    made at its first read.
    keepOrMake(collaborators.certificateManager, [] { return std::make_shared<RootCertificateManager>(); });
    keepOrMake(collaborators.runtimePreviewSettingsManager,
        [&] { return std::make_shared<RuntimePreviewSettingsManager>(weak); });
    collaborators.makeStoreManager = storeManagerFactory(collaborators);
    keepOrMake(collaborators.makeAuthorizationManager, [&] { return authorizationFactory(collaborators, weak); });
    // 10. The display layer, after the services it needs: the screensavers, the window manager,
    //     the root view, the screen, the content controller and the web bridge side, handed to the
    //     lifecycle in place of its stand-ins.
    if (layer) {
        layer->makeScreenSavers(weak);
        layer->makeWindowManager(weak);
        layer->makeRootViewController();
        layer->makeContentController(weak);
        layer->makeSignKitManager(weak);
        layer->installWebSessionAndInput();
        layer->handDisplayLayer(collaborators);
    }
    // 11. The lifecycle takes them all.
    lifecycle->takeManagers(collaborators);
    // 12. The display layer bound to it: the controllers, the log uploads, the store-status
    //     manager; the root view loads.
    if (layer)
        layer->bind(lifecycle);
    // 13. The lifecycle starts its first sequence.
    lifecycle->launch(collaborators);
    return lifecycle;
}

void ApplicationAssembly::launchProgram(ProgramLaunch launch)
{
    if (programLifecycle_)
        return;
    Lifecycle::Collaborators collaborators;
    collaborators.userDefaults = launch.userDefaults ? launch.userDefaults : platform::UserDefaults::standard();
    collaborators.groupUserDefaults = platform::UserDefaults::suite(std::string(applicationGroupIdentifier));
    collaborators.exit = std::move(launch.exit);
    const auto defaults = collaborators.userDefaults;
    programLifecycle_ = assemble(std::move(collaborators), this, true);
    const auto& lifecycle = programLifecycle_;
    lifecycle->setStartupFailureReporter(std::move(launch.reportStartupFailure));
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
    if (lifecycle->configuration())
        delegate.makeServiceRequestManager = serviceRequestManagers(lifecycle);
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

} // namespace vitrane::app
