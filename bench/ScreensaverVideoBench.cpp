// The screensaver's video, as the program plays it when idle, beside a plain GTK 4 player of the
// same clip; the figure is CPU per second of playback.
//
// Method. The program's side is its screensaver path itself: a ScreenSaverWindowController on the
// main screen with a playlist of the example's attract-loop clip (examples/AttractLoop, 4 s,
// played as the program plays a one-clip playlist: the synced queue player recycling its items
// through the video host, full screen, cropped to fill). The peer is a plain GTK 4 program's
// player written here: a playbin whose video sink is an appsink of BGRA frames, each frame's
// buffer wrapped without a copy in a GdkMemoryTexture shown by a GtkPicture (content fit "cover")
// in an undecorated window of the screen's size over black, the clip looped by a flushing seek to its start
// at each end. Both in this process, with the renderer the program picks without a GPU (the cairo
// renderer, GDK's GL left off: GSK_RENDERER=cairo, GDK_DEBUG=gl-disable). Each pair plays the
// program's side and the peer in turns (the order swapped from pair to pair) for a fixed span of
// playback each, after a short warm-up, and takes the process's CPU time (every thread:
// GStreamer's streaming threads, the toolkit's) and the main thread's over the span, and the
// frames the window painted. Run under dbus-run-session and xvfb-run (1920 x 1080); the span is
// VITRANE_SCREENSAVER_BENCH_SECONDS (60 by default), the pairs VITRANE_SCREENSAVER_BENCH_PAIRS (3);
// the first pair plays the program's side first, or the peer's with VITRANE_SCREENSAVER_BENCH_PEER_FIRST=1.
// The benchmark's time is the program's CPU seconds per second of playback; the counters give
// both sides and their ratio (the median of the pairs').
#include <benchmark/benchmark.h>

#include <gtk/gtk.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/ScreenSaverWindowController.h"
#include "bench/PeerRatio.h"
#include "bench/PlainGtkVideoPlayer.h"
#include "bench/ProcessSupport.h"
#include "platform/gtk/DisplayProvider.h"
#include "platform/media/VideoHost.h"
#include "viewengine/media/SyncedQueuePlayer.h"
#include "viewengine/media/VideoHostQueuePlayer.h"

namespace {

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double envNumber(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    const double value = text ? std::atof(text) : 0;
    return value > 0 ? value : fallback;
}

const double spanSeconds = envNumber("VITRANE_SCREENSAVER_BENCH_SECONDS", 60);
const int pairs = static_cast<int>(envNumber("VITRANE_SCREENSAVER_BENCH_PAIRS", 3));
const bool peerFirst = envNumber("VITRANE_SCREENSAVER_BENCH_PEER_FIRST", 0) == 1;
constexpr double warmUpSeconds = 3;

// What one side spent over its span.
struct Span {
    double cpuPerSecond = 0; // the process's CPU seconds per second of playback
    double mainPerSecond = 0; // the main thread's
    double framesPerSecond = 0; // frames the window painted
    double mainMillisecondsPerFrame = 0;
    int width = 0, height = 0; // of the window
};

// Plays for the span once `frames` shows frames coming, measuring it.
template <typename Frames> Span measure(GtkWidget* widget, Frames frames)
{
    if (!benchsupport::pumpUntilDeadline([&] { return frames() > 2; }, 60)) {
        std::fprintf(stderr, "no frames within a minute\n");
        return {};
    }
    benchsupport::pumpUntilDeadline([] { return false; }, warmUpSeconds);
    const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), main = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const gint64 start = g_get_monotonic_time();
    const auto framesBefore = frames();
    benchsupport::pumpUntilDeadline([] { return false; }, spanSeconds);
    const double wall = static_cast<double>(g_get_monotonic_time() - start) / G_USEC_PER_SEC;
    const double drawn = static_cast<double>(frames() - framesBefore);
    Span span;
    span.cpuPerSecond = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) / wall;
    span.mainPerSecond = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main) / wall;
    span.framesPerSecond = drawn / wall;
    span.mainMillisecondsPerFrame = drawn > 0 ? span.mainPerSecond * wall * 1000 / drawn : 0;
    if (auto* root = GTK_WIDGET(gtk_widget_get_root(widget))) {
        span.width = gtk_widget_get_width(root);
        span.height = gtk_widget_get_height(root);
    }
    return span;
}

// Counts the frames the window of a widget paints (its frame clock's paint phases), from when
// the widget is realized.
class PaintCounter {
public:
    explicit PaintCounter(GtkWidget* widget)
        : widget_(widget)
    {
    }
    ~PaintCounter()
    {
        if (clock_)
            g_signal_handler_disconnect(clock_, handler_);
    }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    std::uint64_t count()
    {
        if (!clock_ && widget_ && (clock_ = gtk_widget_get_frame_clock(widget_)))
            handler_ = g_signal_connect_after(clock_, "paint",
                G_CALLBACK(+[](GdkFrameClock*, gpointer counted) { ++*static_cast<std::uint64_t*>(counted); }),
                &painted_);
        return painted_;
    }

private:
    GtkWidget* widget_;
    GdkFrameClock* clock_ = nullptr;
    gulong handler_ = 0;
    std::uint64_t painted_ = 0;
};

// Lets the main loop finish what closing left (windows going, the pipeline's last messages).
void settle()
{
    benchsupport::pumpUntilDeadline([] { return false; }, 1);
}

// The program's screensaver on the main screen, playing the example clip.
Span programSpan()
{
    auto displays = platform::gtk::DisplayProvider::system();
    const auto screen = displays->mainScreen();
    if (!screen || !screen->displayID)
        return {};
    vitrane::app::ScreenSaverWindowController::Collaborators collaborators;
    collaborators.displays = displays;
    collaborators.downloadedPlaylist = [] {
        vitrane::ui::AttractLoopPlaylist playlist;
        playlist.landscape = std::vector<vitrane::ui::AttractLoopVideo>{{"evening-bars.webm", 4, VITRANE_ATTRACT_CLIP}};
        return std::optional(playlist);
    };
    collaborators.hasInstalledProfiles = [] { return false; };
    auto controller = vitrane::app::ScreenSaverWindowController::make(*screen->displayID, collaborators);
    if (!controller || !controller->player())
        return {};
    controller->showWindow();
    const auto host = vitrane::ui::videoHostOf(controller->player()->player());
    if (!host)
        return {};
    Span span;
    {
        PaintCounter painted(host->widget());
        span = measure(host->widget(), [&] { return painted.count(); });
    }
    controller->closeWindow();
    controller.reset();
    settle();
    return span;
}

Span peerSpan()
{
    auto player = std::make_unique<benchsupport::PlainPlayer>(VITRANE_ATTRACT_CLIP);
    Span span;
    {
        PaintCounter painted(player->picture());
        span = measure(player->picture(), [&] { return painted.count(); });
    }
    player.reset();
    settle();
    return span;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ScreensaverVideo(benchmark::State& state)
{
    std::vector<Span> program, peer;
    std::vector<double> ratios;
    for (auto _ : state) {
        const bool programFirst = (program.size() % 2 == 0) != peerFirst;
        Span ours, theirs;
        if (programFirst) {
            ours = programSpan();
            theirs = peerSpan();
        } else {
            theirs = peerSpan();
            ours = programSpan();
        }
        if (ours.framesPerSecond <= 0 || theirs.framesPerSecond <= 0) {
            state.SkipWithError("a side showed no frames");
            return;
        }
        program.push_back(ours);
        peer.push_back(theirs);
        ratios.push_back(ours.cpuPerSecond / theirs.cpuPerSecond);
        state.SetIterationTime(ours.cpuPerSecond);
        std::printf("pair %zu (%s first, %.0f s each): program %.1f%% CPU (main %.1f%%, %.2f ms/frame, %.1f "
                    "frames/s, %dx%d), peer %.1f%% (main %.1f%%, %.2f ms/frame, %.1f frames/s, %dx%d), ratio %.2f; "
                    "load %s\n",
            program.size(), programFirst ? "program" : "peer", spanSeconds, ours.cpuPerSecond * 100,
            ours.mainPerSecond * 100, ours.mainMillisecondsPerFrame, ours.framesPerSecond, ours.width, ours.height,
            theirs.cpuPerSecond * 100, theirs.mainPerSecond * 100, theirs.mainMillisecondsPerFrame,
            theirs.framesPerSecond, theirs.width, theirs.height, ratios.back(), benchsupport::loadAverage().c_str());
        std::fflush(stdout);
    }
    const auto of = [](const std::vector<Span>& spans, double Span::*field) {
        std::vector<double> values;
        for (const auto& span : spans)
            values.push_back(span.*field);
        return median(values);
    };
    state.counters["cpu_pct"] = of(program, &Span::cpuPerSecond) * 100;
    state.counters["main_pct"] = of(program, &Span::mainPerSecond) * 100;
    state.counters["main_ms_frame"] = of(program, &Span::mainMillisecondsPerFrame);
    state.counters["fps"] = of(program, &Span::framesPerSecond);
    state.counters["peer_cpu_pct"] = of(peer, &Span::cpuPerSecond) * 100;
    state.counters["peer_main_pct"] = of(peer, &Span::mainPerSecond) * 100;
    state.counters["peer_main_ms_frame"] = of(peer, &Span::mainMillisecondsPerFrame);
    state.counters["peer_fps"] = of(peer, &Span::framesPerSecond);
    state.counters["ofPeer"] = median(ratios);
}
BENCHMARK(BM_ScreensaverVideo)->Iterations(pairs)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // As the program draws without a GPU (app/main/vitrane.cpp), for both sides.
    setenv("GSK_RENDERER", "cairo", 1);
    setenv("GDK_DEBUG", "gl-disable", 1);
    std::printf("clip: %s; %d pairs of %.0f s; load %s\n", VITRANE_ATTRACT_CLIP, pairs, spanSeconds,
        benchsupport::loadAverage().c_str());
    bench::PeerRatioReporter reporter;
    return bench::runBenchmarks(argc, argv, reporter);
}
