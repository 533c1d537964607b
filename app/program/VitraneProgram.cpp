#include "app/program/VitraneProgram.h"

#include <sys/stat.h>

#include <csignal>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <optional>
#include <string>

#include "app/configuration/Configuration.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/logging/QVALogManager.h"
#include "app/ports/AnalyticsEvents.h"
#include "app/program/ApplicationAssembly.h"
#include "app/program/ProgramScenes.h"
#include "app/program/ScovelAppProxy.h"
#include "app/program/SharedAppDelegate.h"
#include "app/program/StartupFolders.h"
#include "app/session/DeviceSecretStorage.h"
#include "app/shell/StartupErrorPage.h"
#include "content/dataservices/SystemDataService.h"
#include "content/support/LaunchArguments.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/SynchronizedTextOutputStream.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/gtk/InspectorGuard.h"
#include "platform/identity/AppIdentity.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/system/ServiceManager.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

namespace {

using foundation::logging::Log;

// The application as the GTK host runs it: the delegates, the main menu and the windows of its
// scenes. It has no window of its own: every window shown is one the content, the start-up or the
// staff asked for.
struct ProgramHost {
    GtkApplication* application = nullptr;
    int status = 0;
    // The program's objects: the display layer, the lifecycle and the application delegate.
    std::unique_ptr<ApplicationAssembly> assembly;
    std::shared_ptr<ScovelZudMenuBarDelegate> menuBar = std::make_shared<ScovelZudMenuBarDelegate>();
    std::unique_ptr<ProgramScenes> scenes;
    // What a person sees when the start leaves nothing to show.
    std::unique_ptr<StartupErrorPage> startupError = std::make_unique<StartupErrorPage>();
    // A folder the start could not make, shown once the application runs.
    std::optional<std::string> folderFailure;
    // How the last run ended when it did not come to its own end, logged once the log has its files.
    std::optional<std::string> uncleanEnd;
    guint developMenuTimer = 0;
    // The scan of new top-level windows, pending after the toolkit listed one.
    guint windowScan = 0;
    gulong toplevelsChanged = 0;
    // Whether a window of the application had the focus at the last check, and the check pending.
    bool active = false;
    guint activationCheck = 0;
    bool held = false;
    // Whether the toolkit's inspector that GTK_DEBUG asked for was opened or refused.
    bool inspectorDecided = false;
    // Opens the administration window when the set-up waits for the staff.
    platform::AnyCancellable administrationNeeded;

    std::shared_ptr<Lifecycle> lifecycle() const { return assembly->lifecycle(); }
};

gboolean quitOnSignal(gpointer data)
{
    auto* host = static_cast<ProgramHost*>(data);
    Log::info("Ending on a signal");
    g_application_quit(G_APPLICATION(host->application));
    return G_SOURCE_CONTINUE;
}

gboolean checkDevelopMenu(gpointer data)
{
    auto& host = *static_cast<ProgramHost*>(data);
    auto lifecycle = host.lifecycle();
    if (host.scenes && lifecycle && lifecycle->configuration()) {
        const auto profiles = lifecycle->configuration()->installedProfiles();
        host.scenes->addDevelopMenuIfNeeded(profiles);
        // The toolkit's inspector, when GTK_DEBUG asked for it: on a computer with a configuration
        // profile only, as the developer menu.
        if (platform::gtk::interactiveDebuggingAsked() && !host.inspectorDecided && profiles) {
            host.inspectorDecided = true;
            if (!profiles->empty())
                platform::gtk::openInspector();
            else
                Log::info("GTK_DEBUG asked for the toolkit's inspector: refused without a configuration profile");
        }
    }
    return G_SOURCE_CONTINUE;
}

void applicationWillFinishLaunching(ProgramHost& host)
{
    ui::Module::setSharedApplicationProxy(std::make_shared<ScovelAppProxy>(ui::RenderingMode::app));
    // The builder's preview badge needs an icon tile, which this desktop does not offer.
    if (auto lifecycle = host.lifecycle(); lifecycle && lifecycle->networkManager()) {
        vitrane::core::SystemDataService::shared()->configure(lifecycle->networkManager());
        vitrane::core::SystemDataService::shared()->fetchCountries();
    }
    if (auto analytics = AnalyticsEvents::shared())
        analytics->logEvent("touchend", "session-start", {});
}

void applicationDidFinishLaunching(ProgramHost& host)
{
    host.assembly->appDelegate()->didFinishLaunching();
    host.developMenuTimer = g_timeout_add_seconds(1, checkDevelopMenu, &host);
}

void applicationDidBecomeActive(ProgramHost& host)
{
    ui::SystemEventManager::shared()->send(ui::SystemEventType::info, "Scovel app did become active");
    if (auto lifecycle = host.lifecycle(); lifecycle && lifecycle->configuration())
        lifecycle->configuration()->enforceProductionWithoutProfiles();
}

// Whether one of the application's windows has the focus now: the application is active.
bool anyWindowActive(GtkApplication* application)
{
    for (GList* window = gtk_application_get_windows(application); window; window = window->next)
        if (gtk_window_is_active(GTK_WINDOW(window->data)))
            return true;
    return false;
}

// The application becomes active when one of its windows gets the focus while none had it; the
// focus passing from one of its windows to another (out of one, then into the next) is settled
// first.
gboolean checkActivation(gpointer data)
{
    auto& host = *static_cast<ProgramHost*>(data);
    host.activationCheck = 0;
    const bool active = anyWindowActive(host.application);
    if (active && !host.active)
        applicationDidBecomeActive(host);
    host.active = active;
    return G_SOURCE_REMOVE;
}

void windowActiveChanged(GObject*, GParamSpec*, gpointer data)
{
    auto& host = *static_cast<ProgramHost*>(data);
    if (host.activationCheck == 0)
        host.activationCheck = g_idle_add_full(G_PRIORITY_LOW, checkActivation, &host, nullptr);
}

// Every top-level window of the program belongs to the application, so that the application's
// shortcuts (Ctrl+comma opens the settings) work in it, and its activation is the application's.
gboolean adoptNewWindows(gpointer data)
{
    auto& host = *static_cast<ProgramHost*>(data);
    host.windowScan = 0;
    static const char* const adopted = "vitrane-program-window";
    GListModel* toplevels = gtk_window_get_toplevels();
    const guint count = g_list_model_get_n_items(toplevels);
    for (guint index = 0; index < count; ++index) {
        auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, index));
        if (!g_object_get_data(G_OBJECT(window), adopted)) {
            g_object_set_data(G_OBJECT(window), adopted, GINT_TO_POINTER(1));
            if (!gtk_window_get_application(window))
                gtk_window_set_application(window, host.application);
            g_signal_connect(window, "notify::is-active", G_CALLBACK(windowActiveChanged), &host);
            if (gtk_window_is_active(window))
                windowActiveChanged(G_OBJECT(window), nullptr, &host);
        }
        g_object_unref(window);
    }
    return G_SOURCE_REMOVE;
}

// A window is listed while it is being made: it is adopted on the next turn of the main loop.
void toplevelsChanged(GListModel*, guint, guint, guint added, gpointer data)
{
    auto& host = *static_cast<ProgramHost*>(data);
    if (added > 0 && host.windowScan == 0)
        host.windowScan = g_idle_add(adoptNewWindows, &host);
}

void startUp(GApplication* application, gpointer data)
{
    auto& host = *static_cast<ProgramHost*>(data);
    // The program runs until it is told to end, whichever windows are open.
    g_application_hold(application);
    host.held = true;
    host.toplevelsChanged
        = g_signal_connect(gtk_window_get_toplevels(), "items-changed", G_CALLBACK(toplevelsChanged), &host);
    host.scenes = std::make_unique<ProgramScenes>(host.application);
    host.scenes->setLifecycleSource([&host] { return host.lifecycle(); });
    // The settings command (Ctrl+comma) reaches the program only through a window of its own on
    // show, and a device waiting for its set-up shows none: the administration window opens by
    // itself then.
    host.administrationNeeded = platform::NotificationCenter::defaultCenter().observe(
        std::string(LifecycleNotificationName::administrationNeeded), {}, platform::DispatchQueue::main(),
        [&host](const platform::Notification&) {
            if (host.scenes)
                host.scenes->openSettings();
        });
    applicationWillFinishLaunching(host);
    applicationDidFinishLaunching(host);
    adoptNewWindows(&host);
    if (host.uncleanEnd) {
        // The launch has set up the log files by now (its first analytics record); made sure of here.
        QVALogManager::shared();
        Log::warning(*host.uncleanEnd);
        host.uncleanEnd.reset();
    }
}

void activate(GtkApplication*, gpointer data)
{
    auto& host = *static_cast<ProgramHost*>(data);
    if (host.folderFailure && host.startupError) {
        host.startupError->show(*host.folderFailure);
        host.folderFailure.reset();
    }
}

// What is about the process before any of the program's objects exists: its file mode, its
// identity, its launch arguments, its folders and the run mark.
struct ProcessStart {
    std::shared_ptr<platform::UserDefaults> defaults;
    // A folder the start could not make, shown once the application runs.
    std::optional<std::string> folderFailure;
    std::filesystem::path runMark;
    RunMarkStart runStart;
    // How the last run ended when it did not come to its own end.
    std::optional<std::string> uncleanEnd;
};

ProcessStart startProcess(int argc, char** argv)
{
    ProcessStart start;
    // Everything the program and its libraries make under the home (the device's identity, its
    // store, its logs, what shoppers did, the packages) is the user's alone: folders 700, files
    // 600. Files written with a mode of their own ask for 600 as well.
    ::umask(077);
    // Who the program is, for every layer that names it (the settings window's version line, the
    // request headers), before anything reads it.
    {
        platform::AppIdentity identity = platform::AppIdentity::current();
        identity.version = VITRANE_APP_VERSION;
        identity.build = VITRANE_APP_BUILD;
        platform::AppIdentity::setCurrent(std::move(identity));
    }
    core::LaunchArguments::capture(argc, argv);
    start.defaults = platform::UserDefaults::standard();
    // "-key value" pairs answer before what is stored and are never written.
    start.defaults->setArgumentDomain(platform::UserDefaults::argumentDomain(core::LaunchArguments::arguments()));

    // The folders everything kept between runs lies in, and the logs, before anything is written
    // there; without them the run goes on, and the error page says what is missing once it can
    // be shown.
    start.folderFailure = makeStartupFolders();
    if (start.folderFailure)
        Log::error("Start-up folders: " + *start.folderFailure);
    // What the last run left of its mark says whether it came to its own end; the service manager
    // that started this run again does not say why it ended, so the mark is all there is. Said at
    // once on standard error (the terminal, the service manager's journal), and in the log once it
    // has its files.
    start.runMark = runMarkFile();
    start.runStart = markRunStarted(start.runMark);
    if (start.runStart.uncleanEnd) {
        start.uncleanEnd = uncleanEndLine(*start.runStart.uncleanEnd);
        foundation::logging::SynchronizedTextOutputStream::standardError()->write(*start.uncleanEnd + "\n");
    }
    if (start.runStart.failure)
        Log::error(*start.runStart.failure);
    return start;
}

// The program's objects, in the order the start needs them (ApplicationAssembly): the
// process-wide services first (the assembly's making), then at the launch the lifecycle, which has
// chosen its first sequence before the host starts launching, the display layer over it, and the
// application delegate.
std::unique_ptr<ApplicationAssembly> makeAssembly()
{
    ApplicationAssembly::Options display;
    auto arguments = core::LaunchArguments::arguments();
    if (!arguments.empty())
        arguments.erase(arguments.begin());
    display.arguments = std::move(arguments);
    display.installsProcessServices = true;
    return std::make_unique<ApplicationAssembly>(std::move(display));
}

void launchAssembly(ProgramHost& host, std::shared_ptr<platform::UserDefaults> defaults)
{
    ApplicationAssembly::ProgramLaunch launch;
    launch.userDefaults = std::move(defaults);
    // The environment switch ends the run from the main queue with its status.
    launch.exit = [&host](int status) {
        host.status = status;
        g_application_quit(G_APPLICATION(host.application));
    };
    launch.reportStartupFailure = [&host](const std::string& reason) {
        if (host.startupError)
            host.startupError->show(reason);
    };
    host.assembly->launchProgram(std::move(launch));
}

// After the main loop, the reverse of the start: the application's hold and watches go, the
// assembly ends (the sequences stop, its windows close, the process-wide services let go of what
// the launch gave them), then the host's own.
void endProgram(ProgramHost& host)
{
    if (host.toplevelsChanged)
        g_signal_handler_disconnect(gtk_window_get_toplevels(), host.toplevelsChanged);
    if (host.windowScan)
        g_source_remove(host.windowScan);
    if (host.activationCheck)
        g_source_remove(host.activationCheck);
    if (host.held)
        g_application_release(G_APPLICATION(host.application));
    host.assembly->end();
    host.startupError.reset();
    if (host.developMenuTimer)
        g_source_remove(host.developMenuTimer);
}

} // namespace

int runVitraneProgram(int argc, char** argv)
{
    // What is about the process before any of the program's objects exists stays here; the
    // objects are the assembly's, made and ended around the main loop.
    ProcessStart start = startProcess(argc, argv);

    ProgramHost host;
    host.folderFailure = std::move(start.folderFailure);
    host.uncleanEnd = std::move(start.uncleanEnd);
    host.assembly = makeAssembly();
    host.application = gtk_application_new("com.vastel.ozt.VitraneApp", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(host.application, "startup", G_CALLBACK(startUp), &host);
    g_signal_connect(host.application, "activate", G_CALLBACK(activate), &host);
    const guint termination = g_unix_signal_add(SIGTERM, quitOnSignal, &host);
    const guint interruption = g_unix_signal_add(SIGINT, quitOnSignal, &host);
    launchAssembly(host, start.defaults);
    // Where the run's secrets are kept, said once when it is not the desktop's Secret Service.
    logWhereSecretsAreKept();

    // The launch arguments are the defaults' business, not GTK's: only the program name goes on.
    char* programOnly[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    // Under a service manager with a watchdog, the main loop's turns keep the program from being
    // taken for hung (the first frame tells it the program is ready).
    platform::ServiceManager::shared().startPinging();
    const int runStatus = g_application_run(G_APPLICATION(host.application), argc > 0 ? 1 : 0, programOnly);
    platform::ServiceManager::shared().notifyStopping();

    endProgram(host);
    g_source_remove(termination);
    g_source_remove(interruption);
    host.administrationNeeded.cancel();
    host.scenes.reset();
    g_object_unref(host.application);
    start.defaults->synchronize();
    // Last: a run cut short anywhere before this leaves its mark saying it was still going.
    if (const auto failed = markRunEnded(start.runMark, start.runStart.current))
        Log::error(*failed);
    return runStatus != 0 ? runStatus : host.status;
}

} // namespace vitrane::app
