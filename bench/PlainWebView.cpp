// The page benchmark's web view peer: a minimal WebKitGTK 6 program, a window of the program's page
// window's size holding one WebKitWebView that shows a static HTML page (the generated page written
// as HTML), set up as the program sets itself up without a GPU (PlainGtkProgram.h: the cairo
// renderer, GDK's GL off) and with WebKit's hardware acceleration off, so that both draw in
// software. WebKit's own defaults otherwise (its web process sandboxed with bubblewrap).
//
// The page's script writes its first-frame line to the console; the web view's console messages
// go to the standard output, where the benchmark reads the line. Runs until it is ended.
//
//   plain_webview PAGE_URI WIDTH HEIGHT
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/PlainGtkProgram.h"

namespace {

void activate(GtkApplication* application, gpointer data)
{
    char** argv = static_cast<char**>(data);
    GtkWidget* view = webkit_web_view_new();
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), "Plain web view");
    gtk_window_set_default_size(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_child(GTK_WINDOW(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_window_present(GTK_WINDOW(window));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PAGE_URI WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    return plaingtk::run(argv, activate);
}
