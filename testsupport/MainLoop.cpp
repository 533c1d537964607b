#include "testsupport/MainLoop.h"

#include <glib.h>

namespace testsupport {

bool runMainLoopUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline)
{
    auto end = std::chrono::steady_clock::now() + deadline;
    GMainContext* context = g_main_context_default();
    // A timeout source bounds each blocking iteration so the deadline is kept
    // even when nothing else wakes the loop.
    bool timedOut = false;
    guint timeout = g_timeout_add(
        static_cast<guint>(deadline.count()),
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timedOut);
    // Conditions set by other threads do not wake the loop by themselves: a
    // short repeating source makes sure the condition is looked at again soon.
    guint tick = g_timeout_add(
        2, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool held = false;
    while (!(held = condition()) && !timedOut && std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(context, TRUE);
    }
    g_source_remove(tick);
    if (!timedOut) {
        g_source_remove(timeout);
    }
    return held;
}

void drainMainLoop()
{
    GMainContext* context = g_main_context_default();
    while (g_main_context_iteration(context, FALSE)) { }
}

} // namespace testsupport
