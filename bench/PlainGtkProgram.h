// What the plain GTK 4 peers of the program's start share: the program's own clock (seconds since
// the kernel started the process), the line the program writes at its first frame with the page's
// pixels, and the run of a GTK application set up as the program sets itself up without a GPU
// (app/main/vitrane.cpp): the cairo renderer, and the toolkit's own GL left off.
#pragma once

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace plaingtk {

// Seconds since the process started, as the kernel counts them (the program's own figure).
inline double secondsSinceStart()
{
    std::ifstream statFile("/proc/self/stat");
    const std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    for (int index = 3; index < 22 && fields >> field; ++index) { }
    unsigned long long startTicks = 0;
    double uptime = 0;
    std::ifstream uptimeFile("/proc/uptime");
    if (!(fields >> startTicks) || !(uptimeFile >> uptime))
        return -1;
    return uptime - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

namespace detail {

struct FirstFrame {
    const char* pageName;
    void (*then)(GtkWidget*);
    GtkWidget* window;
    GdkSurface* surface = nullptr;
    bool rendered = false;
    gulong renderHook = 0;
};

// The toolkit may end a frame without drawing the window (before it is mapped): the line waits
// for a frame that rendered the window's surface. The hook runs before the toolkit's own handler,
// which ends the emission.
inline gboolean onRender(GSignalInvocationHint*, guint, const GValue* values, gpointer data)
{
    auto* frame = static_cast<FirstFrame*>(data);
    if (g_value_get_object(&values[0]) == frame->surface)
        frame->rendered = true;
    return TRUE;
}

inline void onAfterPaint(GdkFrameClock* clock, gpointer data)
{
    auto* frame = static_cast<FirstFrame*>(data);
    if (!frame->rendered)
        return;
    std::fprintf(stderr, "First frame of page %s at %.2f s after the start\n", frame->pageName, secondsSinceStart());
    std::fflush(stderr);
    g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(onAfterPaint), data);
    g_signal_remove_emission_hook(g_signal_lookup("render", GDK_TYPE_SURFACE), frame->renderHook);
    if (frame->then)
        frame->then(frame->window);
    delete frame;
}

inline void onRealize(GtkWidget* window, gpointer data)
{
    auto* frame = static_cast<FirstFrame*>(data);
    frame->surface = gtk_native_get_surface(GTK_NATIVE(window));
    frame->renderHook
        = g_signal_add_emission_hook(g_signal_lookup("render", GDK_TYPE_SURFACE), 0, onRender, frame, nullptr);
    g_signal_connect(gtk_widget_get_frame_clock(window), "after-paint", G_CALLBACK(onAfterPaint), data);
}

} // namespace detail

// Writes "First frame of page <pageName> at <seconds> s after the start" to the standard error
// after the first frame that drew the window (its content at full opacity), the line the program
// writes, then calls `then` with the window. Call before the window is realized.
inline void announceFirstFrame(GtkWidget* window, const char* pageName, void (*then)(GtkWidget*) = nullptr)
{
    auto* frame = new detail::FirstFrame{pageName, then, window};
    g_signal_connect(window, "realize", G_CALLBACK(detail::onRealize), frame);
}

// Runs a GTK application whose `activate` gets argv, set up as the program sets itself up without a
// GPU: the cairo renderer, and GDK's GL off (else GDK loads the software rasteriser to pick the
// window's visual, for nothing the cairo renderer draws).
inline int run(char** argv, void (*activate)(GtkApplication*, gpointer))
{
    setenv("GSK_RENDERER", "cairo", 1);
    std::string debug = "gl-disable";
    if (const char* named = std::getenv("GDK_DEBUG"); named && *named)
        debug = std::string(named) + "," + debug;
    setenv("GDK_DEBUG", debug.c_str(), 1);
    GtkApplication* application = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(activate), argv);
    char* applicationArguments[] = {argv[0], nullptr};
    const int status = g_application_run(G_APPLICATION(application), 1, applicationArguments);
    g_object_unref(application);
    return status;
}

} // namespace plaingtk
