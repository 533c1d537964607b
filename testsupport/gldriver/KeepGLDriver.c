/* Preloaded into the sanitized test programs and the programs they start (scripts/run-test-program.sh).
 *
 * GTK opens OpenGL when it opens an X display, and under Xvfb that is Mesa's software driver, which
 * the EGL loader unloads again when the display closes. A buffer the driver keeps for the life of
 * the process then shows in LeakSanitizer's check at exit with no module to name it by, so no
 * suppression can match it and a clean run fails. Loaded here first and marked never to be
 * unloaded, the driver stays mapped: its frames keep their module's name, the suppression for the
 * driver applies, and every leak of our own code still fails the run.
 *
 * Only a process that links GTK loads the driver. The library then takes itself out of LD_PRELOAD,
 * so that what the process starts (WebKit's sandboxed helpers, which could not see this file, or
 * tools) starts without it; a test that starts the program hands it on by VITRANE_KEEP_GL_DRIVER. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

#ifndef VITRANE_GL_DRIVER_PATH
#define VITRANE_GL_DRIVER_PATH ""
#endif

static void dropFromPreload(void)
{
    const char* self = getenv("VITRANE_KEEP_GL_DRIVER");
    const char* preload = getenv("LD_PRELOAD");
    if (!self || !*self || !preload)
        return;
    /* LD_PRELOAD is separated by spaces or colons; keep every other entry in its order. */
    size_t length = strlen(preload);
    char* kept = malloc(length + 1);
    if (!kept)
        return;
    size_t used = 0;
    const char* at = preload;
    while (*at) {
        size_t span = strcspn(at, " :");
        if (span > 0 && !(span == strlen(self) && strncmp(at, self, span) == 0)) {
            if (used > 0)
                kept[used++] = ':';
            memcpy(kept + used, at, span);
            used += span;
        }
        at += span;
        if (*at)
            ++at;
    }
    kept[used] = '\0';
    if (used == 0)
        unsetenv("LD_PRELOAD");
    else
        setenv("LD_PRELOAD", kept, 1);
    free(kept);
}

__attribute__((constructor)) static void keepGLDriver(void)
{
    /* Every library the program links is mapped before the first constructor runs. */
    if (VITRANE_GL_DRIVER_PATH[0] && dlopen("libgtk-4.so.1", RTLD_LAZY | RTLD_NOLOAD))
        (void)dlopen(VITRANE_GL_DRIVER_PATH, RTLD_LAZY | RTLD_GLOBAL | RTLD_NODELETE);
    dropFromPreload();
}
