// A GTK program for the leak check's own test: it opens a window on the display and draws it, as
// the window tests do (so the display's OpenGL driver is loaded and unloaded as there), and with
// --plant-leak loses one allocation of its own. Run under the test command's sanitizer settings,
// the clean run must pass and the planted leak must fail it.
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>

namespace {

void* volatile lastAllocation = nullptr;

// Not inlined, so that the leak report names it.
[[gnu::noinline]] void plantLeakOfOurOwn()
{
    lastAllocation = std::malloc(77);
    std::memset(lastAllocation, 1, 77);
    lastAllocation = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const bool plant = argc > 1 && std::strcmp(argv[1], "--plant-leak") == 0;
    gtk_init();
    GtkWidget* window = gtk_window_new();
    gtk_window_set_child(GTK_WINDOW(window), gtk_label_new("leak check"));
    gtk_window_present(GTK_WINDOW(window));
    // Until the window has drawn a frame (or ten seconds have passed): a tick callback runs at
    // each frame, so its second run comes after the first frame was painted.
    int frames = 0;
    gtk_widget_add_tick_callback(
        window,
        [](GtkWidget*, GdkFrameClock*, gpointer counter) -> gboolean {
            ++*static_cast<int*>(counter);
            return G_SOURCE_CONTINUE;
        },
        &frames, nullptr);
    const gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (frames < 2 && g_get_monotonic_time() < end)
        g_main_context_iteration(nullptr, TRUE);
    const bool drawn = frames >= 2;
    if (plant)
        plantLeakOfOurOwn();
    gtk_window_destroy(GTK_WINDOW(window));
    while (g_main_context_pending(nullptr))
        g_main_context_iteration(nullptr, FALSE);
    return drawn ? 0 : 3;
}
