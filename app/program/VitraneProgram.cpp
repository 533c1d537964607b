#include "app/program/VitraneProgram.h"

#include <csignal>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "app/folders/AppFolder.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/program/SharedAppDelegate.h"
#include "content/support/LaunchArguments.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"

namespace vitrane::app {

namespace {

struct ProgramState {
    GtkApplication* application = nullptr;
    int status = 0;
};

gboolean quitOnSignal(gpointer data)
{
    auto* state = static_cast<ProgramState*>(data);
    foundation::logging::Log::info("Ending on a signal");
    g_application_quit(G_APPLICATION(state->application));
    return G_SOURCE_CONTINUE;
}

void openWindow(GtkApplication* application, gpointer)
{
    if (gtk_application_get_active_window(application))
        return;
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), "VitraneApp");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_present(GTK_WINDOW(window));
}

} // namespace

int runVitraneProgram(int argc, char** argv)
{
    core::LaunchArguments::capture(argc, argv);
    auto defaults = platform::UserDefaults::standard();
    // "-key value" pairs answer before what is stored and are never written.
    defaults->setArgumentDomain(platform::UserDefaults::argumentDomain(core::LaunchArguments::arguments()));

    ProgramState state;
    state.application = gtk_application_new("com.vastel.ozt.VitraneApp", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(state.application, "activate", G_CALLBACK(openWindow), nullptr);
    const guint termination = g_unix_signal_add(SIGTERM, quitOnSignal, &state);
    const guint interruption = g_unix_signal_add(SIGINT, quitOnSignal, &state);

    std::shared_ptr<Lifecycle> lifecycle;
    {
        Lifecycle::Collaborators collaborators;
        collaborators.userDefaults = defaults;
        collaborators.groupUserDefaults = platform::UserDefaults::suite(std::string(applicationGroupIdentifier));
        // The environment switch ends the run from the main queue with its status.
        collaborators.exit = [&state](int status) {
            state.status = status;
            g_application_quit(G_APPLICATION(state.application));
        };
        lifecycle = Lifecycle::launch(std::move(collaborators));
    }

    SharedAppDelegate::postAppVersionAnalytics(VITRANE_APP_VERSION, *defaults);

    // The launch arguments are the defaults' business, not GTK's: only the program name goes on.
    char* programOnly[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    const int runStatus = g_application_run(G_APPLICATION(state.application), argc > 0 ? 1 : 0, programOnly);

    lifecycle->cancelAllSequences();
    g_source_remove(termination);
    g_source_remove(interruption);
    g_object_unref(state.application);
    defaults->synchronize();
    return runStatus != 0 ? runStatus : state.status;
}

} // namespace vitrane::app
