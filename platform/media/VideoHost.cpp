#include "platform/media/VideoHost.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <new>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/Gtk.h"
#include "platform/media/VideoFrames.h"
#include "platform/ui/description/NativeHost.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::media {

using gtk::GObjectPtr;

namespace {

bool initializeGStreamer()
{
    static const bool available = [] {
        GError* error = nullptr;
        bool ok = gst_init_check(nullptr, nullptr, &error);
        if (error) {
            g_error_free(error);
        }
        return ok;
    }();
    return available;
}

// Items are URIs or file paths.
std::string uriFor(const std::string& item)
{
    if (item.find("://") != std::string::npos) {
        return item;
    }
    gchar* absolute = g_canonicalize_filename(item.c_str(), nullptr);
    gchar* uri = g_filename_to_uri(absolute, nullptr, nullptr);
    std::string out = uri ? uri : item;
    g_free(uri);
    g_free(absolute);
    return out;
}

constexpr double nanosecondsPerSecond = 1e9;

double toSeconds(gint64 nanoseconds)
{
    return static_cast<double>(nanoseconds) / nanosecondsPerSecond;
}

gint64 toNanoseconds(double seconds)
{
    return static_cast<gint64>(std::llround(std::max(0.0, seconds) * nanosecondsPerSecond));
}

GtkContentFit contentFit(VideoGravity gravity)
{
    switch (gravity) {
    case VideoGravity::fit:
        return GTK_CONTENT_FIT_CONTAIN;
    case VideoGravity::fill:
        return GTK_CONTENT_FIT_COVER;
    case VideoGravity::stretch:
        return GTK_CONTENT_FIT_FILL;
    }
    return GTK_CONTENT_FIT_CONTAIN;
}

} // namespace

struct TimeObservation::State {
    DispatchSourceTimer timer{DispatchQueue::main()};
};

TimeObservation::TimeObservation(std::shared_ptr<State> state)
    : state_(std::move(state))
{
}

TimeObservation::~TimeObservation()
{
    cancel();
}

TimeObservation& TimeObservation::operator=(TimeObservation&& other) noexcept
{
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

void TimeObservation::cancel()
{
    if (state_) {
        state_->timer.cancel();
        state_.reset();
    }
}

struct VideoHost::Impl : std::enable_shared_from_this<Impl> {
    GstElement* pipeline = nullptr; // playbin, owned
    guint busWatch = 0;
    std::deque<std::string> queue;
    bool wantPlaying = false;
    bool atEnd = false;
    bool looping = false;
    ItemEndAction endAction = ItemEndAction::advance;
    bool muted = false;
    double volume = 1;
    double rate = 1;
    VideoGravity gravity = VideoGravity::fit;
    // Whether the loaded item's frames carry alpha, once its caps have said (coversWidget).
    std::optional<bool> streamAlpha;

    PlayerStatus status = PlayerStatus::unknown;
    std::string error;
    bool errorReported = false;
    bool firstFrameReported = false;
    // A seek asked for before the item was ready, and the seek in flight.
    std::optional<double> pendingSeek;
    std::function<void(bool)> pendingSeekCompletion;
    std::function<void(bool)> seekCompletion;
    bool seeking = false;
    // Where the seek in flight goes: the current time until it lands.
    std::optional<double> seekTarget;

    std::mutex frameMutex;
    std::shared_ptr<Frame> latest; // written by the streaming thread
    std::atomic<bool> framePending{false};
    std::shared_ptr<Frame> shown; // main thread
    std::optional<ui::Size> naturalSize;
    GObjectPtr<GtkWidget> picture;
    GObjectPtr<GdkPaintable> frames; // the picture's
    std::string loadedUri; // what the pipeline was given last

    std::function<void(const std::string&)> endOfItemHandler;
    std::function<void(const std::string&)> firstFrameHandler;
    std::function<void(const std::string&, const std::string&)> errorHandler;
    std::function<void(PlayerStatus)> statusHandler;
    std::function<void(const std::string&, const std::string&)> currentItemChangeHandler;

    ~Impl()
    {
        // The picture's paintable may outlive the player in the toolkit's hands (a window that
        // had input keeps it a while): its last frame holds a decoded buffer, and with it the
        // converter's buffer pool and that pool's socket pair, so it lets go of the frame now.
        if (frames) {
            showFrame(frames.get(), nullptr);
        }
        if (pipeline) {
            // Stops the streaming threads before anything they use goes.
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
        if (busWatch) {
            g_source_remove(busWatch);
        }
    }

    std::string current() const { return queue.empty() ? std::string() : queue.front(); }

    bool build()
    {
        pipeline = gst_element_factory_make("playbin", nullptr);
        GstElement* sink = gst_element_factory_make("appsink", nullptr);
        if (!pipeline || !sink) {
            if (sink) {
                gst_object_unref(sink);
            }
            return false;
        }
        gst_object_ref_sink(pipeline);
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", nullptr);
        // Only the newest picture matters; late ones are skipped upstream (qos).
        g_object_set(
            sink, "caps", caps, "max-buffers", 1, "drop", TRUE, "enable-last-sample", FALSE, "qos", TRUE, nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = [](GstAppSink* s, gpointer data) {
            if (GstSample* sample = gst_app_sink_pull_sample(s)) {
                deliver(*static_cast<SinkTarget*>(data), sample);
            }
            return GST_FLOW_OK;
        };
        callbacks.new_preroll = [](GstAppSink* s, gpointer data) {
            if (GstSample* sample = gst_app_sink_pull_preroll(s)) {
                deliver(*static_cast<SinkTarget*>(data), sample);
            }
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new SinkTarget(weak_from_this()),
            [](gpointer data) { SinkTarget::release(static_cast<SinkTarget*>(data)); });
        g_object_set(pipeline, "video-sink", sink, nullptr);

        GstBus* bus = gst_element_get_bus(pipeline);
        busWatch = gst_bus_add_watch(bus, onBusMessage, this);
        gst_object_unref(bus);
        return true;
    }

    // What the sink's callbacks reach the player by. The streaming threads learn of it through the
    // sink's own lock, which the thread sanitizer cannot see and whose ordering is GStreamer's: the
    // flag, stored with release once the holder is whole and read with acquire at each delivery,
    // orders the player's making (and everything before it) before the streaming threads' use; the
    // count, raised with release after each use and read with acquire when the sink lets the holder
    // go (its streaming threads stopped), orders every use before the holder's end.
    struct SinkTarget {
        explicit SinkTarget(std::weak_ptr<Impl> player)
            : impl(std::move(player))
        {
            ready.store(true, std::memory_order_release);
        }
        std::shared_ptr<Impl> lock() const
        {
            auto held = ready.load(std::memory_order_acquire) ? impl.lock() : nullptr;
            uses.fetch_add(1, std::memory_order_release);
            return held;
        }
        static void release(const SinkTarget* target)
        {
            (void)target->uses.load(std::memory_order_acquire);
            delete target;
        }

        const std::weak_ptr<Impl> impl;
        std::atomic<bool> ready{false};
        mutable std::atomic<unsigned> uses{0};
    };

    // Streaming thread: keep the newest picture and wake the main queue once.
    static void deliver(const SinkTarget& target, GstSample* sample)
    {
        auto self = target.lock();
        if (!self) {
            gst_sample_unref(sample);
            return;
        }
        auto frame = std::make_shared<Frame>(sample);
        if (!frame->mapped) {
            return;
        }
        {
            std::lock_guard lock(self->frameMutex);
            self->latest = std::move(frame);
        }
        if (!self->framePending.exchange(true)) {
            DispatchQueue::main().async([weak = target.impl] {
                if (auto self = weak.lock()) {
                    self->frameArrived();
                }
            });
        }
    }

    void frameArrived()
    {
        framePending = false;
        std::shared_ptr<Frame> frame;
        {
            std::lock_guard lock(frameMutex);
            frame = latest;
        }
        if (!frame || frame == shown) {
            return;
        }
        shown = frame;
        naturalSize = frame->displaySize();
        showInPicture();
        if (!firstFrameReported) {
            firstFrameReported = true;
            if (firstFrameHandler) {
                auto handler = firstFrameHandler;
                handler(current());
            }
        }
    }

    // Hands the shown frame to the widget.
    void showInPicture()
    {
        if (frames) {
            showFrame(frames.get(), shown);
        }
    }

    // The queue's front became current by moving on. The same file again (a playlist of one clip
    // going round) is sought back to its start on the pipeline as it stands, its last picture
    // showing until the first comes again: loading it anew would build a new demuxer and decoder
    // at every round.
    void startCurrent()
    {
        if (queue.empty() || status != PlayerStatus::readyToPlay || uriFor(queue.front()) != loadedUri || !restart()) {
            load();
        }
    }

    // The current item from its start as a new item: reported ready again once the seek lands.
    bool restart()
    {
        {
            std::lock_guard lock(frameMutex);
            latest.reset(); // a picture of the round that ended
        }
        status = PlayerStatus::unknown;
        error.clear();
        errorReported = false;
        firstFrameReported = false;
        atEnd = false;
        finishSeek(false);
        if (!seekPipeline(0)) {
            return false;
        }
        seeking = true;
        seekTarget = 0;
        return true;
    }

    // Starts the current item from its beginning (or shows nothing without one). The pipeline
    // stays built for the next file (ready, given a new address); without one it lets go of all.
    void load()
    {
        gst_element_set_state(pipeline, queue.empty() ? GST_STATE_NULL : GST_STATE_READY);
        // What the previous item still had to say (a second error, an end) is not about this one.
        GstBus* bus = gst_element_get_bus(pipeline);
        gst_bus_set_flushing(bus, TRUE);
        gst_bus_set_flushing(bus, FALSE);
        gst_object_unref(bus);
        {
            std::lock_guard lock(frameMutex);
            latest.reset();
        }
        shown.reset();
        showInPicture();
        status = PlayerStatus::unknown;
        error.clear();
        errorReported = false;
        firstFrameReported = false;
        streamAlpha.reset();
        atEnd = false;
        seeking = false;
        seekTarget.reset();
        loadedUri.clear();
        if (queue.empty()) {
            return;
        }
        loadedUri = uriFor(queue.front());
        g_object_set(pipeline, "uri", loadedUri.c_str(), nullptr);
        gst_element_set_state(pipeline, wantPlaying ? GST_STATE_PLAYING : GST_STATE_PAUSED);
    }

    bool seekPipeline(double seconds)
    {
        auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
        return gst_element_seek(pipeline, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, toNanoseconds(seconds),
            GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    }

    void startSeek(double seconds, std::function<void(bool)> completion)
    {
        finishSeek(false); // a newer seek replaces one in flight
        atEnd = false;
        if (!seekPipeline(seconds)) {
            if (completion) {
                completion(false);
            }
            return;
        }
        seeking = true;
        seekTarget = seconds;
        seekCompletion = std::move(completion);
    }

    void finishSeek(bool landed)
    {
        seeking = false;
        seekTarget.reset();
        if (auto completion = std::exchange(seekCompletion, nullptr)) {
            completion(landed);
        }
    }

    std::optional<double> position() const
    {
        gint64 position = 0;
        if (gst_element_query_position(pipeline, GST_FORMAT_TIME, &position) && position >= 0) {
            return toSeconds(position);
        }
        return std::nullopt;
    }

    void reportError(const std::string& message)
    {
        status = PlayerStatus::failed;
        error = message;
        finishSeek(false);
        if (auto completion = std::exchange(pendingSeekCompletion, nullptr)) {
            completion(false);
        }
        pendingSeek.reset();
        if (errorReported) {
            return;
        }
        errorReported = true;
        // Nothing more comes from a failed item; the streaming threads stop.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        if (errorHandler) {
            auto handler = errorHandler;
            handler(current(), message);
        }
        reportStatus();
    }

    void reportStatus()
    {
        if (statusHandler) {
            auto handler = statusHandler;
            handler(status);
        }
    }

    // The queue moved on from `old`; the new current item is loading.
    void movedOn(const std::string& old)
    {
        if (currentItemChangeHandler && !queue.empty()) {
            auto handler = currentItemChangeHandler;
            handler(old, current());
        }
    }

    void ready()
    {
        if (status == PlayerStatus::unknown) {
            status = PlayerStatus::readyToPlay;
            if (seeking) {
                finishSeek(true); // a restart's seek to the start
            }
            if (pendingSeek || rate != 1) {
                // The first moment a seek (or a speed) can take.
                startSeek(pendingSeek.value_or(position().value_or(0)), std::exchange(pendingSeekCompletion, nullptr));
                pendingSeek.reset();
            }
            reportStatus();
            return;
        }
        if (seeking) {
            finishSeek(true);
        }
    }

    void endOfItem()
    {
        std::string item = current();
        if (endOfItemHandler) {
            auto handler = endOfItemHandler;
            handler(item);
        }
        if (queue.empty() || current() != item) {
            return; // the handler changed the queue
        }
        if (looping) {
            startSeek(0, nullptr);
            return;
        }
        if (endAction == ItemEndAction::advance && queue.size() > 1) {
            queue.pop_front();
            startCurrent();
            movedOn(item);
            return;
        }
        atEnd = true;
        if (endAction == ItemEndAction::none) {
            return; // still playing, with nothing more to show
        }
        // The item stays on its last frame.
        wantPlaying = false;
        gst_element_set_state(pipeline, GST_STATE_PAUSED);
    }

    static gboolean onBusMessage(GstBus*, GstMessage* message, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        // A handler may let go of the player; it lives until this message is done.
        auto keep = self->shared_from_this();
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            std::string text = error && error->message ? error->message : "The video cannot be played.";
            if (error) {
                g_error_free(error);
            }
            self->reportError(text);
            break;
        }
        case GST_MESSAGE_ASYNC_DONE:
            if (self->status != PlayerStatus::failed) {
                self->ready();
            }
            break;
        case GST_MESSAGE_EOS:
            if (self->status != PlayerStatus::failed) {
                self->endOfItem();
            }
            break;
        default:
            break;
        }
        return G_SOURCE_CONTINUE;
    }
};

std::shared_ptr<VideoHost> VideoHost::create()
{
    ui::requireMainThread("VideoHost");
    if (!initializeGStreamer()) {
        return nullptr;
    }
    auto impl = std::make_shared<Impl>();
    if (!impl->build()) {
        return nullptr;
    }
    return std::shared_ptr<VideoHost>(new VideoHost(std::move(impl)));
}

VideoHost::VideoHost(std::shared_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

VideoHost::~VideoHost() = default;

ui::View VideoHost::view()
{
    return ui::NativeHost(shared_from_this(), impl_->naturalSize);
}

void VideoHost::setItems(std::vector<std::string> items)
{
    ui::requireMainThread("VideoHost");
    impl_->queue.assign(items.begin(), items.end());
    impl_->load();
}

void VideoHost::append(const std::string& item)
{
    impl_->queue.push_back(item);
    if (impl_->queue.size() == 1) {
        impl_->load();
    }
}

void VideoHost::removeAllItems()
{
    impl_->queue.clear();
    impl_->load();
}

void VideoHost::advanceToNextItem()
{
    if (!impl_->queue.empty()) {
        std::string old = impl_->current();
        impl_->queue.pop_front();
        impl_->startCurrent();
        impl_->movedOn(old);
    }
}

std::vector<std::string> VideoHost::items() const
{
    return {impl_->queue.begin(), impl_->queue.end()};
}

std::optional<std::string> VideoHost::currentItem() const
{
    return impl_->queue.empty() ? std::nullopt : std::optional<std::string>(impl_->queue.front());
}

void VideoHost::play()
{
    ui::requireMainThread("VideoHost");
    impl_->wantPlaying = true;
    if (impl_->queue.empty() || impl_->status == PlayerStatus::failed) {
        return;
    }
    if (impl_->atEnd) {
        impl_->startSeek(0, nullptr);
    }
    gst_element_set_state(impl_->pipeline, GST_STATE_PLAYING);
}

void VideoHost::pause()
{
    ui::requireMainThread("VideoHost");
    impl_->wantPlaying = false;
    if (!impl_->queue.empty() && impl_->status != PlayerStatus::failed) {
        gst_element_set_state(impl_->pipeline, GST_STATE_PAUSED);
    }
}

bool VideoHost::isPlaying() const
{
    return impl_->wantPlaying && !impl_->queue.empty() && impl_->status != PlayerStatus::failed;
}

void VideoHost::seek(double seconds, std::function<void(bool)> completion)
{
    ui::requireMainThread("VideoHost");
    if (!std::isfinite(seconds) || impl_->queue.empty() || impl_->status == PlayerStatus::failed) {
        if (completion) {
            completion(false);
        }
        return;
    }
    if (impl_->status == PlayerStatus::unknown) {
        if (auto previous = std::exchange(impl_->pendingSeekCompletion, std::move(completion))) {
            previous(false);
        }
        impl_->pendingSeek = seconds;
        return;
    }
    impl_->startSeek(seconds, std::move(completion));
}

double VideoHost::currentTime() const
{
    if (impl_->atEnd) {
        if (auto d = duration()) {
            return *d;
        }
    }
    if (auto target = impl_->pendingSeek ? impl_->pendingSeek : impl_->seekTarget) {
        return *target;
    }
    return impl_->queue.empty() ? 0 : impl_->position().value_or(0);
}

std::optional<double> VideoHost::duration() const
{
    gint64 duration = 0;
    if (!impl_->queue.empty() && gst_element_query_duration(impl_->pipeline, GST_FORMAT_TIME, &duration)
        && duration >= 0) {
        return toSeconds(duration);
    }
    return std::nullopt;
}

TimeObservation VideoHost::observeTime(double interval, std::function<void(double)> observer)
{
    auto state = std::make_shared<TimeObservation::State>();
    auto every = secondsToNanoseconds(interval > 0 ? interval : 0.5);
    std::weak_ptr<Impl> weak = impl_;
    VideoHost* self = this;
    state->timer.setEventHandler([weak, self, observer = std::move(observer)] {
        if (weak.lock() && observer) {
            observer(self->currentTime());
        }
    });
    state->timer.schedule(DispatchTime::now() + every, every);
    state->timer.resume();
    return TimeObservation(std::move(state));
}

void VideoHost::setLooping(bool looping)
{
    impl_->looping = looping;
}

bool VideoHost::isLooping() const
{
    return impl_->looping;
}

void VideoHost::setItemEndAction(ItemEndAction action)
{
    impl_->endAction = action;
}

ItemEndAction VideoHost::itemEndAction() const
{
    return impl_->endAction;
}

void VideoHost::setMuted(bool muted)
{
    impl_->muted = muted;
    g_object_set(impl_->pipeline, "mute", muted, nullptr);
}

bool VideoHost::isMuted() const
{
    gboolean muted = FALSE;
    g_object_get(impl_->pipeline, "mute", &muted, nullptr);
    return muted;
}

void VideoHost::setVolume(double volume)
{
    impl_->volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0;
    g_object_set(impl_->pipeline, "volume", impl_->volume, nullptr);
}

double VideoHost::volume() const
{
    return impl_->volume;
}

void VideoHost::setRate(double rate)
{
    if (!std::isfinite(rate) || rate <= 0 || rate == impl_->rate) {
        return;
    }
    impl_->rate = rate;
    if (impl_->status == PlayerStatus::readyToPlay && !impl_->atEnd) {
        impl_->startSeek(impl_->position().value_or(0), nullptr);
    }
}

double VideoHost::rate() const
{
    return impl_->rate;
}

std::optional<double> VideoHost::pipelineRate() const
{
    GstQuery* query = gst_query_new_segment(GST_FORMAT_TIME);
    std::optional<double> out;
    if (gst_element_query(impl_->pipeline, query)) {
        gdouble rate = 0;
        gst_query_parse_segment(query, &rate, nullptr, nullptr, nullptr);
        out = rate;
    }
    gst_query_unref(query);
    return out;
}

void VideoHost::setGravity(VideoGravity gravity)
{
    impl_->gravity = gravity;
    if (impl_->picture) {
        gtk_picture_set_content_fit(GTK_PICTURE(impl_->picture.get()), contentFit(gravity));
    }
}

VideoGravity VideoHost::gravity() const
{
    return impl_->gravity;
}

std::optional<ui::Size> VideoHost::naturalSize() const
{
    return impl_->naturalSize;
}

std::optional<ui::Size> VideoHost::currentItemVideoSize() const
{
    if (impl_->queue.empty() || impl_->status == PlayerStatus::failed) {
        return std::nullopt;
    }
    // The streams are known once the item has prerolled; the first one's negotiated format is
    // its natural size.
    gint videoStreams = 0;
    g_object_get(impl_->pipeline, "n-video", &videoStreams, nullptr);
    if (videoStreams < 1) {
        return std::nullopt;
    }
    GstPad* pad = nullptr;
    g_signal_emit_by_name(impl_->pipeline, "get-video-pad", 0, &pad);
    if (!pad) {
        return std::nullopt;
    }
    std::optional<ui::Size> size;
    if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
        GstVideoInfo info;
        if (gst_video_info_from_caps(&info, caps)) {
            size = displaySizeOf(info);
        }
        gst_caps_unref(caps);
    }
    gst_object_unref(pad);
    return size;
}

PlayerStatus VideoHost::status() const
{
    return impl_->status;
}

std::string VideoHost::error() const
{
    return impl_->error;
}

void VideoHost::setEndOfItemHandler(std::function<void(const std::string&)> handler)
{
    impl_->endOfItemHandler = std::move(handler);
}

void VideoHost::setFirstFrameHandler(std::function<void(const std::string&)> handler)
{
    impl_->firstFrameHandler = std::move(handler);
}

void VideoHost::setErrorHandler(std::function<void(const std::string&, const std::string&)> handler)
{
    impl_->errorHandler = std::move(handler);
}

void VideoHost::setStatusHandler(std::function<void(PlayerStatus)> handler)
{
    impl_->statusHandler = std::move(handler);
}

void VideoHost::setCurrentItemChangeHandler(std::function<void(const std::string&, const std::string&)> handler)
{
    impl_->currentItemChangeHandler = std::move(handler);
}

std::optional<double> VideoHost::itemDuration(const std::string& item, double timeoutSeconds)
{
    if (!initializeGStreamer()) {
        return std::nullopt;
    }
    GError* error = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(toNanoseconds(timeoutSeconds > 0 ? timeoutSeconds : 5), &error);
    if (!discoverer) {
        if (error) {
            g_error_free(error);
        }
        return std::nullopt;
    }
    std::optional<double> seconds;
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uriFor(item).c_str(), &error);
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        GstClockTime duration = gst_discoverer_info_get_duration(info);
        if (GST_CLOCK_TIME_IS_VALID(duration)) {
            seconds = toSeconds(static_cast<gint64>(duration));
        }
    }
    if (info) {
        gst_discoverer_info_unref(info);
    }
    if (error) {
        g_error_free(error);
    }
    g_object_unref(discoverer);
    return seconds;
}

std::string VideoHost::description() const
{
    return "video: " + impl_->current();
}

void VideoHost::paintStandIn(void* cairoContext, const ui::Rect& rect) const
{
    if (impl_->picture && gtk_widget_get_root(impl_->picture.get())) {
        return; // the window shows the frames itself
    }
    auto* cr = static_cast<cairo_t*>(cairoContext);
    const auto& frame = impl_->shown;
    if (!frame) {
        // No picture yet: a dark panel with a play sign.
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
        cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
        cairo_fill(cr);
        double side = std::min(rect.width(), rect.height()) / 4;
        cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
        cairo_move_to(cr, rect.midX() - side / 3, rect.midY() - side / 2);
        cairo_line_to(cr, rect.midX() + side * 2 / 3, rect.midY());
        cairo_line_to(cr, rect.midX() - side / 3, rect.midY() + side / 2);
        cairo_close_path(cr);
        cairo_fill(cr);
        return;
    }
    ui::Size picture = frame->displaySize();
    double sx = rect.width() / picture.width, sy = rect.height() / picture.height;
    if (impl_->gravity == VideoGravity::fit) {
        sx = sy = std::min(sx, sy);
    } else if (impl_->gravity == VideoGravity::fill) {
        sx = sy = std::max(sx, sy);
    }
    // The frame's own pixels, drawn scaled and centred; its alpha is opaque video.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        frame->pixels(), CAIRO_FORMAT_RGB24, frame->width(), frame->height(), frame->stride());
    cairo_save(cr);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(cr);
    cairo_translate(cr, rect.midX() - picture.width * sx / 2, rect.midY() - picture.height * sy / 2);
    cairo_scale(cr, sx * picture.width / frame->width(), sy);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

// Whether the decoded stream carries transparency (VP8 or VP9 with an alpha channel, which the
// decoder keeps in its frames): its frames then show what lies beneath. Unknown until the
// stream's caps are.
static std::optional<bool> streamHasAlpha(GstElement* pipeline)
{
    GstPad* pad = nullptr;
    if (pipeline)
        g_signal_emit_by_name(pipeline, "get-video-pad", 0, &pad);
    if (!pad)
        return std::nullopt;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    gst_object_unref(pad);
    if (!caps)
        return std::nullopt;
    GstVideoInfo info;
    const bool read = gst_video_info_from_caps(&info, caps);
    gst_caps_unref(caps);
    return read ? std::optional<bool>(GST_VIDEO_INFO_HAS_ALPHA(&info)) : std::nullopt;
}

bool VideoHost::coversWidget() const
{
    if (!impl_->picture || !impl_->frames || !frameOf(impl_->frames.get()) || impl_->gravity == VideoGravity::fit)
        return false;
    // Asked at every frame the window draws: the stream's answer is kept until another item loads.
    if (!impl_->streamAlpha)
        impl_->streamAlpha = streamHasAlpha(impl_->pipeline);
    return impl_->streamAlpha == false;
}

GtkWidget* VideoHost::widget()
{
    if (!impl_->picture && gtk::initializeGtk()) {
        impl_->picture = GObjectPtr<GtkWidget>::adopt(gtk_picture_new());
        gtk_picture_set_content_fit(GTK_PICTURE(impl_->picture.get()), contentFit(impl_->gravity));
        gtk_picture_set_can_shrink(GTK_PICTURE(impl_->picture.get()), TRUE);
        impl_->frames = makeVideoFrames();
        gtk_picture_set_paintable(GTK_PICTURE(impl_->picture.get()), impl_->frames.get());
        impl_->showInPicture();
    }
    return impl_->picture.get();
}

} // namespace platform::media
