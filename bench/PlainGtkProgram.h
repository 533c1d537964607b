// What the plain GTK 4 peers of the program's start share: the program's own clock (seconds since
// the kernel started the process), the line the program writes at its first frame, and the run of
// a GTK application drawn by the cairo renderer, as the program draws its windows without a GPU.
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
};

inline void onAfterPaint(GdkFrameClock* clock, gpointer data)
{
    auto* frame = static_cast<FirstFrame*>(data);
    std::fprintf(stderr, "First frame of page %s at %.2f s after the start\n", frame->pageName, secondsSinceStart());
    std::fflush(stderr);
    g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(onAfterPaint), data);
    if (frame->then)
        frame->then(frame->window);
    delete frame;
}

inline void onRealize(GtkWidget* window, gpointer data)
{
    g_signal_connect(gtk_widget_get_frame_clock(window), "after-paint", G_CALLBACK(onAfterPaint), data);
}

} // namespace detail

// Writes "First frame of page <pageName> at <seconds> s after the start" to the standard error
// after the window's first paint, the line the program writes, then calls `then` with the window.
// Call before the window is realized.
inline void announceFirstFrame(GtkWidget* window, const char* pageName, void (*then)(GtkWidget*) = nullptr)
{
    auto* frame = new detail::FirstFrame{pageName, then, window};
    g_signal_connect(window, "realize", G_CALLBACK(detail::onRealize), frame);
}

// Runs a GTK application whose `activate` gets argv, drawn by the cairo renderer.
inline int run(char** argv, void (*activate)(GtkApplication*, gpointer))
{
    setenv("GSK_RENDERER", "cairo", 1);
    GtkApplication* application = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(activate), argv);
    char* applicationArguments[] = {argv[0], nullptr};
    const int status = g_application_run(G_APPLICATION(application), 1, applicationArguments);
    g_object_unref(application);
    return status;
}

} // namespace plaingtk
