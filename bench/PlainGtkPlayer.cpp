// The soak's peer: a plain GTK 4 player of a clip (PlainGtkVideoPlayer.h), looping it full screen
// until it is ended, drawn as the program draws without a GPU (the cairo renderer, GDK's GL left
// off). scripts/soak.sh runs it beside the program's screensaver and samples both.
//
//   plain_gtk_player CLIP
#include <glib-unix.h>

#include <cstdio>

#include "bench/PlainGtkVideoPlayer.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: plain_gtk_player CLIP\n");
        return 2;
    }
    g_setenv("GSK_RENDERER", "cairo", TRUE);
    g_setenv("GDK_DEBUG", "gl-disable", TRUE);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    const auto quit = [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
    };
    g_unix_signal_add(SIGTERM, quit, loop);
    g_unix_signal_add(SIGINT, quit, loop);
    {
        benchsupport::PlainPlayer player(argv[1]);
        g_main_loop_run(loop);
    }
    g_main_loop_unref(loop);
    return 0;
}
