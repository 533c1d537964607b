#pragma once

// Small helpers the benchmarks that run programs and windows share: a file's text, the machine's
// load, and a main loop run until a condition or a deadline.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <glib.h>

namespace benchsupport {

// The whole text of a file; empty when it cannot be read.
inline std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The line of /proc/loadavg, without its line end.
inline std::string loadAverage()
{
    std::string text = fileText("/proc/loadavg");
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Runs the main loop, sleeping while nothing happens (a tick wakes it to check the deadline);
// whether `done` held before the deadline.
template <typename Done> bool pumpUntilDeadline(Done done, double seconds = 120)
{
    const gint64 end = g_get_monotonic_time() + static_cast<gint64>(seconds * G_USEC_PER_SEC);
    const guint tick = g_timeout_add(
        100, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool met = true;
    while (!done()) {
        if (g_get_monotonic_time() > end) {
            met = false;
            break;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    return met;
}

} // namespace benchsupport
