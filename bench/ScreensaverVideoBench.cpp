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

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtk/gtk.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/ScreenSaverWindowController.h"
#include "bench/PeerRatio.h"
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

// A plain GTK 4 player of the clip: playbin into an appsink, each frame a texture over the
// buffer's own memory in a GtkPicture.
class PlainPlayer {
public:
    PlainPlayer()
    {
        gtk_init();
        static const bool styled = [] {
            GtkCssProvider* css = gtk_css_provider_new();
            gtk_css_provider_load_from_data(css, "window.plain-player { background: black; }", -1);
            gtk_style_context_add_provider_for_display(
                gdk_display_get_default(), GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
            g_object_unref(css);
            return true;
        }();
        (void)styled;
        window_ = gtk_window_new();
        g_object_ref_sink(window_);
        gtk_widget_add_css_class(window_, "plain-player");
        gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
        picture_ = gtk_picture_new();
        gtk_picture_set_content_fit(GTK_PICTURE(picture_), GTK_CONTENT_FIT_COVER);
        gtk_picture_set_can_shrink(GTK_PICTURE(picture_), TRUE);
        gtk_window_set_child(GTK_WINDOW(window_), picture_);
        // The monitor's size: without a window manager nothing makes a window full screen.
        GListModel* monitors = gdk_display_get_monitors(gdk_display_get_default());
        if (auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0))) {
            GdkRectangle geometry{};
            gdk_monitor_get_geometry(monitor, &geometry);
            gtk_window_set_default_size(GTK_WINDOW(window_), geometry.width, geometry.height);
            g_object_unref(monitor);
        }
        gtk_window_fullscreen(GTK_WINDOW(window_));
        gtk_window_present(GTK_WINDOW(window_));

        gst_init(nullptr, nullptr);
        playbin_ = gst_element_factory_make("playbin", nullptr);
        GstElement* sink = gst_element_factory_make("appsink", nullptr);
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", nullptr);
        g_object_set(sink, "caps", caps, "max-buffers", 1, "drop", TRUE, "qos", TRUE, nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = [](GstAppSink* appsink, gpointer self) {
            static_cast<PlainPlayer*>(self)->arrived(gst_app_sink_pull_sample(appsink));
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        gchar* uri = g_filename_to_uri(VITRANE_ATTRACT_CLIP, nullptr, nullptr);
        g_object_set(playbin_, "video-sink", sink, "uri", uri, nullptr);
        g_free(uri);
        GstBus* bus = gst_element_get_bus(playbin_);
        busWatch_ = gst_bus_add_watch(
            bus,
            [](GstBus*, GstMessage* message, gpointer self) -> gboolean {
                if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
                    gst_element_seek_simple(
                        static_cast<PlainPlayer*>(self)->playbin_, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
                return G_SOURCE_CONTINUE;
            },
            this);
        gst_object_unref(bus);
        gst_element_set_state(playbin_, GST_STATE_PLAYING);
    }

    ~PlainPlayer()
    {
        gst_element_set_state(playbin_, GST_STATE_NULL);
        gst_object_unref(playbin_);
        g_source_remove(busWatch_);
        if (idle_)
            g_source_remove(idle_);
        if (latest_)
            gst_buffer_unref(latest_);
        gtk_window_destroy(GTK_WINDOW(window_));
        g_object_unref(window_);
    }

    PlainPlayer(const PlainPlayer&) = delete;
    PlainPlayer& operator=(const PlainPlayer&) = delete;

    GtkWidget* picture() const { return picture_; }

private:
    // Streaming thread: keep the newest picture, wake the main loop once. The sample goes back at
    // once (the appsink reuses it); its buffer and format are kept.
    void arrived(GstSample* sample)
    {
        if (!sample)
            return;
        GstVideoInfo info;
        const bool known = gst_video_info_from_caps(&info, gst_sample_get_caps(sample));
        GstBuffer* buffer = gst_buffer_ref(gst_sample_get_buffer(sample));
        gst_sample_unref(sample);
        if (!known) {
            gst_buffer_unref(buffer);
            return;
        }
        std::lock_guard lock(mutex_);
        if (latest_)
            gst_buffer_unref(latest_);
        latest_ = buffer;
        latestInfo_ = info;
        if (!idle_)
            idle_ = g_idle_add(
                [](gpointer self) -> gboolean {
                    static_cast<PlainPlayer*>(self)->show();
                    return G_SOURCE_REMOVE;
                },
                this);
    }

    void show()
    {
        GstBuffer* buffer = nullptr;
        GstVideoInfo info;
        {
            std::lock_guard lock(mutex_);
            buffer = std::exchange(latest_, nullptr);
            info = latestInfo_;
            idle_ = 0;
        }
        if (!buffer)
            return;
        auto* frame = new GstVideoFrame;
        if (gst_video_frame_map(frame, &info, buffer, GST_MAP_READ)) {
            const auto stride = static_cast<gsize>(GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0));
            GBytes* bytes = g_bytes_new_with_free_func(
                GST_VIDEO_FRAME_PLANE_DATA(frame, 0), stride * static_cast<gsize>(GST_VIDEO_FRAME_HEIGHT(frame)),
                [](gpointer data) {
                    auto* mapped = static_cast<GstVideoFrame*>(data);
                    gst_video_frame_unmap(mapped);
                    delete mapped;
                },
                frame);
            GdkTexture* texture = gdk_memory_texture_new(
                GST_VIDEO_FRAME_WIDTH(frame), GST_VIDEO_FRAME_HEIGHT(frame), GDK_MEMORY_B8G8R8A8, bytes, stride);
            g_bytes_unref(bytes);
            gtk_picture_set_paintable(GTK_PICTURE(picture_), GDK_PAINTABLE(texture));
            g_object_unref(texture);
        } else {
            delete frame;
        }
        gst_buffer_unref(buffer);
    }

    GtkWidget* window_ = nullptr;
    GtkWidget* picture_ = nullptr;
    GstElement* playbin_ = nullptr;
    guint busWatch_ = 0;
    std::mutex mutex_;
    GstBuffer* latest_ = nullptr;
    GstVideoInfo latestInfo_{};
    guint idle_ = 0;
};

Span peerSpan()
{
    auto player = std::make_unique<PlainPlayer>();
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
