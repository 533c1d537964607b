#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/document/Document.h"
#include "app/lifecycle/Lifecycle.h"
#include "platform/reactive/Cancellable.h"

namespace platform {
class DistributedNotificationCenter;
class UserDefaults;
class IdleTimeSource;
class NotificationCenter;
namespace gtk {
class DisplayProvider;
}
} // namespace platform

namespace vitrane::ui {
class WebSession;
}

namespace vitrane::app {

class AnalyticsAppEvent;
class BasePushManager;
class ContentController;
class FileUploadRequestHandler;
class IdleDeviceManager;
class RootContentDisplay;
class RootViewController;
class ScreenSaverDisplays;
class SharedAppDelegate;
class SignKitManager;
class StoreStatusManager;
class VideoDownloadManager;
class VideoManager;
class WindowManager;

// The one place the program is made: the process-wide services, the lifecycle with every manager
// it holds, the display layer over them, and the application delegate, each handed its
// collaborators. The lifecycle makes nothing itself; where it needs a new object during the run (a
// fresh package archive reader, the push or authorization manager at its first read, a store
// manager per request) it calls a factory made here.
//
// launch() makes them in one straight block, in dependency order (docs/APP.md lists it): the
// seams the caller left empty get the program's own (one function), the package folders are made
// whole and the lifecycle is prepared, its managers are made in the start's order (the attract
// loops' after the registration), the display layer after the services it needs (reaching the
// lifecycle weakly), the lifecycle takes them all, the display layer is bound to it (the
// store-status manager, the log uploads) and the lifecycle starts its first sequence.
// launchLifecycle() takes the same path without a display layer; launchProgram() does it for the
// program and makes the application delegate; end() undoes the making in reverse. The assembly
// owns what the lifecycle does not hold and outlives the lifecycle's run. Main thread only.
class ApplicationAssembly {
public:
    struct Options {
        // The machine's screens; the toolkit's when null.
        std::shared_ptr<platform::gtk::DisplayProvider> displays;
        // The idle time of the user's input; the X server's (its own connection) when null.
        std::shared_ptr<platform::IdleTimeSource> idleTimeSource;
        // The process arguments (without the program), read by the root view controller.
        std::vector<std::string> arguments;
        // The centre the controllers post to and follow; the default centre when null.
        platform::NotificationCenter* notificationCenter = nullptr;
        // Where the system-wide screensaver notification arrives; the default distributed centre
        // when null.
        platform::DistributedNotificationCenter* distributedCenter = nullptr;
        // The documents' collaborators; the application's (prices loaded over the lifecycle, the
        // shared analytics manager as the packages' tracker, the shared analytics and system-event
        // log managers told of each configured package) for what is not given.
        std::optional<Document::Collaborators> documentCollaborators;
        // Records the window analytics events; the installed recorder when not given.
        std::function<void(const AnalyticsAppEvent&)> logWindowEvent;
        // Whether input in the program's windows is reported to the screensaver (process-wide).
        bool observesApplicationInput = true;
        // Whether the bridge's web session is installed as the views' web session when none is.
        bool installsWebSession = true;
        // The bundled "Landing" package the root view opens under the UI-test argument; the
        // resource folder's "Landing.qvpkg" (none when it is not there) when not given.
        std::function<std::optional<std::filesystem::path>()> bundledLandingPackage;
        // The test package opened under the UI-test argument; the folders' test package when not
        // given.
        std::function<std::optional<std::filesystem::path>()> testPackageURL;
        // The program's own run: before the display layer, every analytics event goes to the
        // analytics writer and the distributed notifications travel on the session bus (end()
        // takes the bus away again).
        bool installsProcessServices = false;
    };

    // What the program's host (the GTK application) tells its launch.
    struct ProgramLaunch {
        // The standard suite, the launch arguments already in its argument domain.
        std::shared_ptr<platform::UserDefaults> userDefaults;
        // Ends the run with a status (the environment switch), called from the main queue.
        std::function<void(int status)> exit;
        // Shows a reason the start cannot go on (its tasks run from the main loop).
        std::function<void(const std::string& reason)> reportStartupFailure;
    };

    explicit ApplicationAssembly(Options options);
    ~ApplicationAssembly();
    ApplicationAssembly(const ApplicationAssembly&) = delete;
    ApplicationAssembly& operator=(const ApplicationAssembly&) = delete;

    // The lifecycle alone, without a display layer: its managers the caller did not give made in
    // the start's order (the configuration by its factory, the session, the request manager, the
    // translations, the start-up tasks' collaborators, the package archive reader, registration,
    // sign-on, server reachability, the bootstrap, the certificate check, the runtime preview
    // settings and the factories of what the run makes later), then launched. Its display and
    // attract-loop ports keep their stand-ins unless given.
    static std::shared_ptr<Lifecycle> launchLifecycle(Lifecycle::Collaborators given);
    // The lifecycle over this assembly's display layer: as launchLifecycle(), with the attract
    // loops' managers after the registration, the display layer (given to the lifecycle in place
    // of what the caller gave for it) after the lifecycle's managers, and the layer bound to the
    // lifecycle before its first sequence starts. Once.
    std::shared_ptr<Lifecycle> launch(Lifecycle::Collaborators given);
    // The program's launch: launch() with the standard and group suites, the configuration of
    // this computer's profiles, the log timers and the exit hook; then the process's reach to the
    // lifecycle, and the application delegate with the store list's manager and the services' own
    // request managers. Once.
    void launchProgram(ProgramLaunch launch);
    // Null before launchProgram().
    const std::shared_ptr<Lifecycle>& lifecycle() const { return programLifecycle_; }
    const std::shared_ptr<SharedAppDelegate>& appDelegate() const { return appDelegate_; }
    // The program's end, the reverse of its making: the lifecycle's sequences stop, the display
    // layer's windows close (tearDown()), the user-notification centre loses its delegate, the
    // process-wide data services let go of the request managers the launch gave them (while the
    // queues their configuration's lock uses still exist), and the session bus transport goes.
    // The objects themselves go with the assembly.
    void end();

    // The lifecycle's push-manager factory: the push manager of a store whose data the daemon
    // keeps, or the legacy one of a store whose computers are frozen between update windows, bound
    // to the lifecycle's store-status manager (its mode, saveStoreHours), content controller (the
    // screensaver shown), root view controller (the current package), the given video download
    // manager (none before the lifecycle's managers exist) and the log uploader's retry of the
    // interrupted uploads (while the lifecycle's server reachability says the server answers).
    static std::shared_ptr<BasePushManager> makePushManager(Lifecycle& lifecycle, bool isSarvoPersistentStore,
        std::shared_ptr<VideoDownloadManager> videoDownloads = nullptr);

    const std::shared_ptr<platform::gtk::DisplayProvider>& displays() const { return displays_; }
    // The display layer's objects; null before launch().
    const std::shared_ptr<WindowManager>& windowManager() const { return windowManager_; }
    const std::shared_ptr<ScreenSaverDisplays>& screenSaverDisplays() const { return screenSavers_; }
    const std::shared_ptr<RootViewController>& rootViewController() const { return root_; }
    const std::shared_ptr<RootContentDisplay>& display() const { return display_; }
    const std::shared_ptr<ContentController>& contentController() const { return contentController_; }
    const std::shared_ptr<SignKitManager>& signKitManager() const { return signKit_; }
    const std::shared_ptr<StoreStatusManager>& storeStatusManager() const { return storeStatus_; }
    // The store-status manager's idle detector; null before launch().
    IdleDeviceManager* idleDeviceManager() const { return idleDeviceManager_; }

    // Closes every window the layer opened (page windows, screensavers, covers), lets the
    // document go and gives the log uploads their default handler back; the program's end calls
    // it before the lifecycle goes.
    void tearDown();

private:
    // The one block: the lifecycle and its managers, with `layer`'s display layer when given and,
    // for the program, its own configuration and log timers.
    static std::shared_ptr<Lifecycle> assemble(
        Lifecycle::Collaborators given, ApplicationAssembly* layer, bool program);
    // The steps of the block that make the display layer and bind it, in their order.
    void makeVideoManagers(Lifecycle::Collaborators& collaborators);
    void makeScreenSavers(const std::weak_ptr<Lifecycle>& lifecycle);
    void makeWindowManager(const std::weak_ptr<Lifecycle>& lifecycle);
    void makeRootViewController();
    void makeContentController(const std::weak_ptr<Lifecycle>& lifecycle);
    void makeSignKitManager(const std::weak_ptr<Lifecycle>& lifecycle);
    void installWebSessionAndInput();
    void handDisplayLayer(Lifecycle::Collaborators& collaborators) const;
    void bind(const std::shared_ptr<Lifecycle>& lifecycle);
    void bindLogUploads(const Lifecycle& lifecycle);
    void makeStoreStatusManager(const std::shared_ptr<Lifecycle>& lifecycle);

    Options options_;
    std::shared_ptr<platform::gtk::DisplayProvider> displays_;
    std::shared_ptr<platform::IdleTimeSource> idleTimeSource_;
    std::shared_ptr<WindowManager> windowManager_;
    std::shared_ptr<ScreenSaverDisplays> screenSavers_;
    std::shared_ptr<RootViewController> root_;
    std::shared_ptr<RootContentDisplay> display_;
    std::shared_ptr<ContentController> contentController_;
    std::shared_ptr<SignKitManager> signKit_;
    std::shared_ptr<StoreStatusManager> storeStatus_;
    IdleDeviceManager* idleDeviceManager_ = nullptr;
    // The attract-loop managers, made over the lifecycle's session and request manager; the
    // lifecycle holds ports that reach them.
    std::shared_ptr<VideoManager> videoManager_;
    std::shared_ptr<VideoDownloadManager> videoDownloads_;
    std::shared_ptr<ui::WebSession> webSession_;
    // The log uploads' request handler installed once the lifecycle holds its session and request
    // manager.
    std::shared_ptr<FileUploadRequestHandler> uploadHandler_;
    // The collaborators of every document the layer or the lifecycle opens.
    Document::Collaborators documentCollaborators_;
    platform::AnyCancellable documentWatch_;
    // The program's (launchProgram()); they go before the display layer.
    std::shared_ptr<Lifecycle> programLifecycle_;
    std::shared_ptr<SharedAppDelegate> appDelegate_;
};

} // namespace vitrane::app
