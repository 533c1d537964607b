// The assembly's display layer: made after the lifecycle's managers, handed to the lifecycle in
// place of its stand-ins and bound to it once it holds them all.
#include "app/program/ApplicationAssembly.h"

#include <system_error>

#include "app/configuration/Configuration.h"
#include "app/folders/AppFolder.h"
#include "app/logging/LogUploader.h"
#include "app/preview/AttractLoopPorts.h"
#include "app/preview/BridgeMessageHandler.h"
#include "app/preview/BuilderPackageLoader.h"
#include "app/server/DeviceFacts.h"
#include "app/server/FileUploadRequestHandler.h"
#include "app/server/ServerReachabilityManager.h"
#include "app/session/Session.h"
#include "app/shell/ContentController.h"
#include "app/shell/IdleDeviceManager.h"
#include "app/shell/RootContentDisplay.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ScreenSaverDisplays.h"
#include "app/shell/ScreenSaverWindowController.h"
#include "app/shell/WindowManager.h"
#include "app/signkit/SignKitManager.h"
#include "app/store/StoreStatusManager.h"
#include "app/support/AppResources.h"
#include "app/updates/LegacyPushManager.h"
#include "app/updates/PushManager.h"
#include "app/videos/VideoDownloadManager.h"
#include "app/videos/VideoManager.h"
#include "app/videos/ZMMItem.h"
#include "content/dataservices/Store.h"
#include "content/files/FileExtension.h"
#include "content/package/Package.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/gtk/DisplayProvider.h"
#include "platform/gtk/Toplevels.h"
#include "platform/gtk/WindowHost.h"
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

bool hasInstalledProfiles(const std::weak_ptr<Lifecycle>& weak)
{
    const auto lifecycle = weak.lock();
    if (!lifecycle || !lifecycle->configuration())
        return false;
    const auto profiles = lifecycle->configuration()->installedProfiles();
    return profiles && !profiles->empty();
}

// The display layer's controllers as the lifecycle holds them, for the callbacks of a part made
// before them (none before the lifecycle holds its managers).
std::shared_ptr<ContentController> contentControllerOf(const std::weak_ptr<Lifecycle>& weak)
{
    const auto lifecycle = weak.lock();
    return lifecycle ? std::dynamic_pointer_cast<ContentController>(lifecycle->contentController()) : nullptr;
}

std::shared_ptr<RootViewController> rootViewControllerOf(const std::weak_ptr<Lifecycle>& weak)
{
    const auto lifecycle = weak.lock();
    return lifecycle ? std::dynamic_pointer_cast<RootViewController>(lifecycle->rootViewController()) : nullptr;
}

} // namespace

// The attract loops' managers over the lifecycle's session and request manager (none without
// them), behind the lifecycle's video ports.
void ApplicationAssembly::makeVideoManagers(Lifecycle::Collaborators& collaborators)
{
    if (!collaborators.session || !collaborators.networkManager)
        return;
    VideoManager::Collaborators videos;
    videos.session = collaborators.session;
    videoManager_ = std::make_shared<VideoManager>(std::move(videos));
    VideoDownloadManager::Collaborators downloads;
    downloads.session = collaborators.session;
    downloads.requestManager = collaborators.networkManager;
    downloads.videoManager = videoManager_;
    downloads.configuration = collaborators.configuration;
    // The content checks' media come from the same content delivery network as the package,
    // trusting the same roots (the deployment's, outside production).
    if (collaborators.cdnConfiguration)
        downloads.cdnConfiguration = *collaborators.cdnConfiguration;
    videoDownloads_ = std::make_shared<VideoDownloadManager>(std::move(downloads));
    collaborators.videoDownloadManager = std::make_shared<LifecycleVideoDownloadsAdapter>(videoDownloads_);
    collaborators.videoManager = std::make_shared<LifecycleVideosAdapter>(videoManager_);
}

// The screensaver's window on each display: the installed current videos and the profiles'
// marker, read over the lifecycle's session and configuration.
void ApplicationAssembly::makeScreenSavers(const std::weak_ptr<Lifecycle>& lifecycle)
{
    screenSavers_ = std::make_shared<ScreenSaverDisplays>(displays_,
        [displays = displays_, lifecycle, center = options_.distributedCenter](platform::gtk::DisplayID display) {
            ScreenSaverWindowController::Collaborators saver;
            saver.displays = displays;
            saver.downloadedPlaylist = [lifecycle]() -> std::optional<ui::AttractLoopPlaylist> {
                const auto owner = lifecycle.lock();
                if (!owner || !owner->session())
                    return std::nullopt;
                return VideoManager({.session = owner->session(), .installedFolder = {}, .downloadArea = {}})
                    .downloadedPlaylist(ZMMItem::ZMMType::current);
            };
            saver.hasInstalledProfiles = [lifecycle] { return hasInstalledProfiles(lifecycle); };
            saver.distributedCenter = center;
            return ScreenSaverWindowController::make(display, std::move(saver));
        });
}

// The page windows: a landing window closed in the screensaver or the blackout stays closed, and
// the covering windows (the screensaver's, then the store-mode cover: a store that has closed
// shows its dark screen over the screensaver too) are raised over a page window that opens while
// they show.
void ApplicationAssembly::makeWindowManager(const std::weak_ptr<Lifecycle>& lifecycle)
{
    WindowManager::Collaborators windows;
    windows.isScreenSaverOrBlackout = [lifecycle] {
        const auto controller = contentControllerOf(lifecycle);
        return controller
            && (controller->isDisplaying(DisplayState::Case::screenSaver)
                || controller->isDisplaying(DisplayState::Case::blackout));
    };
    windows.displays = displays_;
    windows.raiseCoveringWindows = [screenSavers = std::weak_ptr<ScreenSaverDisplays>(screenSavers_), lifecycle] {
        if (const auto displays = screenSavers.lock())
            displays->raiseScreenSavers();
        if (const auto root = rootViewControllerOf(lifecycle))
            root->raiseOverlay();
    };
    windows.canRaiseWindows = platform::gtk::programStacksItsWindows;
    windows.logEvent = options_.logWindowEvent;
    windows.notificationCenter = options_.notificationCenter;
    windowManager_ = WindowManager::make(std::move(windows));
}

// The root view over the window manager: the arguments, the UI test's packages and the documents'
// collaborators.
void ApplicationAssembly::makeRootViewController()
{
    RootViewController::Collaborators root;
    root.windowManager = windowManager_;
    root.arguments = options_.arguments;
    root.bundledLandingPackage
        = options_.bundledLandingPackage ? options_.bundledLandingPackage : [] { return bundledLandingPackage(); };
    root.testPackageURL = options_.testPackageURL;
    root.documentCollaborators = documentCollaborators_;
    root.notificationCenter = options_.notificationCenter;
    root_ = RootViewController::make(std::move(root));
}

// The screen, and the content controller over it; a content reset gives the lifecycle a new
// package archive reader first.
void ApplicationAssembly::makeContentController(const std::weak_ptr<Lifecycle>& lifecycle)
{
    display_ = std::make_shared<RootContentDisplay>(root_, screenSavers_);
    ContentController::Collaborators content;
    content.display = display_;
    content.replacePackageArchiveReader = [lifecycle] {
        if (const auto owner = lifecycle.lock())
            owner->replacePackageArchiveReader();
    };
    contentController_ = ContentController::make(std::move(content));
}

// The web bridge side over the screen, reading the mode and the bootstrapped store and products
// from the lifecycle.
void ApplicationAssembly::makeSignKitManager(const std::weak_ptr<Lifecycle>& lifecycle)
{
    SignKitManager::Collaborators signKit;
    signKit.display = display_;
    signKit.notificationCenter = options_.notificationCenter;
    signKit.hasInstalledProfiles = [lifecycle] { return hasInstalledProfiles(lifecycle); };
    signKit.isBuilderPreviewMode = [lifecycle] {
        const auto owner = lifecycle.lock();
        return owner && owner->mode().isBuilderPreviewMode();
    };
    signKit.bootstrappedStore = [lifecycle]() -> std::optional<core::Store> {
        const auto owner = lifecycle.lock();
        return owner && owner->session() ? owner->session()->bootstrappedStore() : std::nullopt;
    };
    signKit.bootstrappedHeroProducts = [lifecycle]() -> std::optional<std::vector<core::Product>> {
        const auto owner = lifecycle.lock();
        return owner && owner->session() ? owner->session()->bootstrappedHeroProducts() : std::nullopt;
    };
    signKit_ = SignKitManager::make(std::move(signKit));
}

void ApplicationAssembly::installWebSessionAndInput()
{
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

// The display layer in the lifecycle's collaborators: the root view controller, the content
// controller, the web bridge side, the documents' collaborators, the push manager's factory (with
// the attract loops' download manager) and the builder's package loader and bridge messages.
void ApplicationAssembly::handDisplayLayer(Lifecycle::Collaborators& collaborators) const
{
    collaborators.rootViewController = root_;
    collaborators.contentController = contentController_;
    collaborators.signKitManager = signKit_;
    collaborators.documentCollaborators = documentCollaborators_;
    collaborators.makePushManager
        = [videoDownloads = videoDownloads_](Lifecycle& lifecycle, bool isSarvoPersistentStore) {
              return makePushManager(lifecycle, isSarvoPersistentStore, videoDownloads);
          };
    // The builder's packages open through the root view and content controllers.
    BuilderPackageLoader::Collaborators loader;
    loader.rootViewController = [root = std::weak_ptr<RootViewController>(root_)] { return root.lock(); };
    loader.contentController
        = [content = std::weak_ptr<ContentController>(contentController_)] { return content.lock(); };
    loader.notificationCenter = options_.notificationCenter;
    collaborators.builderPackageLoader = BuilderPackageLoader::make(std::move(loader));
    collaborators.bridgeMessageHandler = BridgeMessageHandler::port();
}

void ApplicationAssembly::bind(const std::shared_ptr<Lifecycle>& lifecycle)
{
    if (storeStatus_ || !lifecycle)
        return;
    windowManager_->setLifecycle(lifecycle);
    root_->setLifecycle(lifecycle);
    contentController_->setLifecycle(lifecycle);
    bindLogUploads(*lifecycle);
    makeStoreStatusManager(lifecycle);
    // The root view is loaded once its lifecycle is there (under the UI-test argument it opens
    // the bundled landing package).
    root_->viewDidLoad();
}

// The log archives go to the server through the lifecycle's session and request manager, and a
// refused one is reported while the server can be reached.
void ApplicationAssembly::bindLogUploads(const Lifecycle& lifecycle)
{
    if (lifecycle.session() && lifecycle.networkManager()) {
        FileUploadRequestHandler::Collaborators uploads;
        uploads.requestManager = lifecycle.networkManager();
        uploads.session = lifecycle.session();
        if (lifecycle.deviceFacts())
            uploads.deviceFacts = *lifecycle.deviceFacts();
        uploadHandler_ = std::make_shared<FileUploadRequestHandler>(std::move(uploads));
        LogUploader::setRequestHandler(uploadHandler_);
    }
    LogUploader::setServerReachability(lifecycle.serverReachability());
}

// The store-status manager over the lifecycle and the layer's controllers, owning its idle device
// manager; installed in the lifecycle, it follows the root view's current document (each brings
// its package's idle time-out).
void ApplicationAssembly::makeStoreStatusManager(const std::shared_ptr<Lifecycle>& lifecycle)
{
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

    std::weak_ptr<StoreStatusManager> weakStatus = storeStatus_;
    documentWatch_ = root_->currentDocumentPublished().publisher().sink(
        [weakStatus](const std::weak_ptr<Document>& current) {
            const auto status = weakStatus.lock();
            if (!status)
                return;
            const auto document = current.lock();
            status->currentDocumentDidChange(document ? document->package() : nullptr);
        });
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
