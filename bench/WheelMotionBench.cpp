// Wheel scrolling with motion, in this process: the generated landing page's rows (95 rows of 4
// picture cards, about 2,000 views, described with the UI runtime's primitives) in a vertical
// scroll view filling a 1000 x 800 window, given 100 wheel notches one every 100 ms (XTEST on the
// display, the pointer at the window's centre: ten down, ten up, in turns) and watched for 10 s
// and the glide after the last notch. Counted: the frames the window drew whose content offset
// differed from the frame before (distinct frames shown, read at each frame's paint), all frames
// drawn, the content paints, and this process's CPU time over the span. Goal: at least 6 distinct
// frames a notch (the content moves between notches, at the display's rate). Drawn as the program
// draws on a computer without a GPU (the cairo renderer, GDK's GL off).
// Needs a display: run under xvfb-run (scripts/bench.sh does).
#include <benchmark/benchmark.h>

#include <glib.h>
#include <gtk/gtk.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/GeneratedRows.h"
#include "bench/WindowOnDisplay.h"
#include "platform/gtk/Gtk.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"

using namespace platform::ui;

namespace {

constexpr int rows = 95;
constexpr int notches = 100;
constexpr int notchesOneWay = 10;
constexpr unsigned notchIntervalMs = 100;
constexpr Size window{1000, 800};

View page()
{
    const auto assets = std::filesystem::path(VITRANE_EXAMPLE_PACKAGE) / "assets";
    return View(ScrollView(vitrane::bench::generatedRowsView(rows, assets))).id("page");
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the main loop until the monotonic clock reads `until` (microseconds).
void runUntil(gint64 until)
{
    for (;;) {
        const gint64 left = until - g_get_monotonic_time();
        if (left <= 0)
            return;
        const guint wake = g_timeout_add(
            static_cast<guint>(left / 1000 + 1), [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
        g_main_context_iteration(nullptr, TRUE);
        if (GSource* source = g_main_context_find_source_by_id(nullptr, wake))
            g_source_destroy(source);
    }
}

void runFor(unsigned ms)
{
    runUntil(g_get_monotonic_time() + static_cast<gint64>(ms) * 1000);
}

struct Watch {
    platform::gtk::WindowHost* host = nullptr;
    // The page's scroll view, found once: looking it up by its id walks the views at each frame.
    platform::ui::ScrollViewHandle page;
    bool counting = false;
    double lastOffset = -1;
    int distinct = 0;
    int drawn = 0;
};

void BM_WheelNotchesWithMotion(benchmark::State& state)
{
    static benchsupport::WindowOnDisplay display;
    if (!display.connected()) {
        state.SkipWithError("no X display with the XTEST and DAMAGE extensions: run under xvfb-run");
        return;
    }
    for (auto _ : state) {
        auto host = platform::gtk::WindowHost::create(page(), platform::gtk::WindowOptions{.size = window});
        if (!host) {
            state.SkipWithError("no window");
            return;
        }
        host->present();
        // The first frame, the pictures and the window's settling.
        runFor(2000);
        if (!display.find(getpid(), static_cast<int>(window.width), static_cast<int>(window.height))) {
            state.SkipWithError("the window is not on the display");
            return;
        }
        display.pointAtCentreAndWatch();
        runFor(500);
        Watch watch{host.get()};
        for (const auto& view : host->viewHost().scrollViews()) {
            if (view.frame == host->viewHost().frame("page")) {
                watch.page = view.handle;
            }
        }
        if (!host->viewHost().scrollView(watch.page)) {
            state.SkipWithError("the page has no scroll view");
            return;
        }
        GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(static_cast<GtkWindow*>(host->nativeWindow())));
        const gulong painted = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, Watch* w) {
            if (!w->counting)
                return;
            ++w->drawn;
            const double offset = w->host->viewHost().scrollView(w->page)->contentOffset.y;
            w->distinct += offset != w->lastOffset;
            w->lastOffset = offset;
        }),
            &watch);
        watch.lastOffset = host->viewHost().scrollView(watch.page)->contentOffset.y;
        const auto paintsBefore = host->contentPaints();
        const auto pixelsBefore = host->pixelsPainted();
        const double cpuBefore = cpuSeconds();
        watch.counting = true;
        // The notches on their times, then the last glide.
        const gint64 start = g_get_monotonic_time();
        for (int notch = 0; notch < notches; ++notch) {
            runUntil(start + static_cast<gint64>(notch) * notchIntervalMs * 1000);
            display.wheel(notch / notchesOneWay % 2 == 0);
            display.readReports();
        }
        runUntil(start + static_cast<gint64>(notches * notchIntervalMs + 400) * 1000);
        watch.counting = false;
        const double cpu = cpuSeconds() - cpuBefore;
        g_signal_handler_disconnect(clock, painted);
        state.SetIterationTime(cpu);
        state.counters["distinct_frames/notch"] = static_cast<double>(watch.distinct) / notches;
        state.counters["frames_drawn/notch"] = static_cast<double>(watch.drawn) / notches;
        state.counters["paints/notch"] = static_cast<double>(host->contentPaints() - paintsBefore) / notches;
        state.counters["cpu_s"] = cpu;
        // Of the window's pixels, how many a drawn frame painted again (the rest it moved or kept).
        const double windowPixels = window.width * window.height * host->scale() * host->scale();
        const double repainted = watch.drawn > 0
            ? static_cast<double>(host->pixelsPainted() - pixelsBefore) / watch.drawn / windowPixels
            : 0;
        state.counters["repainted/frame"] = repainted;
        std::printf("%d notches one every %u ms over %d rows: %d distinct frames (%.1f a notch) of %d drawn, "
                    "%.2f CPU-s, %.0f%% of the window painted a frame\n",
            notches, notchIntervalMs, rows, watch.distinct, static_cast<double>(watch.distinct) / notches, watch.drawn,
            cpu, repainted * 100);
        host->close();
        runFor(200);
    }
}
BENCHMARK(BM_WheelNotchesWithMotion)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Drawn as the program draws without a GPU: the cairo renderer, GDK's GL off.
    setenv("GSK_RENDERER", "cairo", 0);
    setenv("GDK_DEBUG", "gl-disable", 0);
    if (!platform::gtk::initializeGtk()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
