#include <gst/gst.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/WindowHost.h"
#include "platform/media/VideoHost.h"
#include "platform/time/Clock.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/media/GStreamerWarnings.h"
#include "testsupport/media/VideoClips.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using platform::gtk::GObjectPtr;
using platform::media::ItemEndAction;
using platform::media::PlayerStatus;
using platform::media::VideoHost;
using testsupport::runMainLoopUntil;
using testsupport::ui::sameColor;

namespace {

// Playback runs in real time on a loaded machine: generous deadlines.
constexpr auto playDeadline = std::chrono::seconds(60);

const Color blue = Color::rgb(0, 0, 1);

// The number GStreamer gives the next element `factory` makes: an element's name counts the
// elements of its type made before it (matroskademux0, matroskademux1...), so two readings tell
// how many were made between them, less the one the first reading made.
int nextElementNumber(const char* factory)
{
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (!element) {
        return -1;
    }
    gchar* name = gst_element_get_name(element);
    const std::string text = name;
    g_free(name);
    gst_object_unref(gst_object_ref_sink(element));
    return std::atoi(text.c_str() + text.find_last_not_of("0123456789") + 1);
}

class VideoHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        host = VideoHost::create();
        ASSERT_TRUE(host);
        host->setEndOfItemHandler([this](const std::string& item) { ends.push_back(item); });
        host->setFirstFrameHandler([this](const std::string& item) { firstFrames.push_back(item); });
        host->setErrorHandler(
            [this](const std::string& item, const std::string& error) { errors.push_back(item + ": " + error); });
    }

    // Whatever a test plays, GStreamer has nothing to complain about.
    void TearDown() override
    {
        host.reset();
        EXPECT_EQ(gstreamerWarnings.messages(), std::vector<std::string>{});
    }

    std::filesystem::path video(
        const std::string& name = "blue", double seconds = 2, const std::string& pattern = "blue")
    {
        return testsupport::media::encodeVideo(temp.path(), name, seconds, pattern);
    }

    bool seekTo(double seconds)
    {
        std::optional<bool> landed;
        host->seek(seconds, [&](bool ok) { landed = ok; });
        runMainLoopUntil([&] { return landed.has_value(); }, playDeadline);
        return landed.value_or(false);
    }

    // First made, last gone: the streaming threads stop before it does.
    testsupport::media::GStreamerWarnings gstreamerWarnings;
    testsupport::TempFolder temp;
    std::shared_ptr<VideoHost> host;
    std::vector<std::string> ends;
    std::vector<std::string> firstFrames;
    std::vector<std::string> errors;
};

} // namespace

TEST_F(VideoHostTest, PlaysItsQueueToTheEndReportingEachEndOnce)
{
    auto first = video("first", 2, "red").string();
    auto second = video("second", 1, "blue").string();
    host->setItems({first, second});
    host->play();
    ASSERT_TRUE(runMainLoopUntil([&] { return ends.size() == 2; }, playDeadline)) << ends.size() << " ends";
    EXPECT_EQ(ends, (std::vector<std::string>{first, second}));
    EXPECT_EQ(firstFrames, (std::vector<std::string>{first, second}));
    EXPECT_EQ(host->items(), (std::vector<std::string>{second})) << "a finished item leaves the queue";
    EXPECT_FALSE(host->isPlaying());
    EXPECT_NEAR(host->currentTime(), 1.0, 0.1);
    EXPECT_EQ(host->naturalSize(), (Size{160, 120}));

    // Nothing more is reported while it rests on its last frame.
    runMainLoopUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(ends.size(), 2u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(VideoHostTest, ReportsStatusesAndEachMoveToTheNextItem)
{
    std::vector<PlayerStatus> statuses;
    std::vector<std::string> moves;
    host->setStatusHandler([&](PlayerStatus status) { statuses.push_back(status); });
    host->setCurrentItemChangeHandler(
        [&](const std::string& old, const std::string& now) { moves.push_back(old + " > " + now); });
    auto first = video("first", 1, "red").string();
    auto second = video("second", 1, "blue").string();
    auto third = (temp.path() / "missing.webm").string();
    host->setItems({first, second, third});
    host->play();
    ASSERT_TRUE(runMainLoopUntil([&] { return statuses.size() == 3; }, playDeadline)) << statuses.size();
    EXPECT_EQ(statuses,
        (std::vector<PlayerStatus>{PlayerStatus::readyToPlay, PlayerStatus::readyToPlay, PlayerStatus::failed}));
    EXPECT_EQ(moves, (std::vector<std::string>{first + " > " + second, second + " > " + third}));

    // Lengths are read from the files without playing them.
    EXPECT_NEAR(VideoHost::itemDuration(first).value_or(0), 1.0, 0.05);
    EXPECT_EQ(VideoHost::itemDuration(third), std::nullopt);
}

TEST_F(VideoHostTest, TheCurrentItemsVideoSizeIsKnownOnceTheItemIsReady)
{
    EXPECT_EQ(host->currentItemVideoSize(), std::nullopt) << "no item";
    host->setItems({testsupport::media::encodeVideo(temp.path(), "wide", 0.2, "red", 320, 180).string(),
        video("small", 0.2).string()});
    ASSERT_TRUE(runMainLoopUntil([&] { return host->status() == PlayerStatus::readyToPlay; }, playDeadline));
    EXPECT_EQ(host->currentItemVideoSize(), (Size{320, 180}));
    host->advanceToNextItem();
    ASSERT_TRUE(runMainLoopUntil([&] { return host->status() == PlayerStatus::readyToPlay; }, playDeadline));
    EXPECT_EQ(host->currentItemVideoSize(), (Size{160, 120}));
    host->removeAllItems();
    EXPECT_EQ(host->currentItemVideoSize(), std::nullopt);
}

TEST_F(VideoHostTest, LoopingRestartsTheItemAtEachEnd)
{
    auto item = video().string();
    host->setItems({item});
    host->setLooping(true);
    host->play();
    ASSERT_TRUE(runMainLoopUntil([&] { return ends.size() == 1; }, playDeadline));
    EXPECT_TRUE(runMainLoopUntil([&] { return host->currentTime() < 1.0 && host->currentTime() > 0; }, playDeadline));
    EXPECT_TRUE(host->isPlaying());
    ASSERT_TRUE(runMainLoopUntil([&] { return ends.size() == 2; }, playDeadline));
    EXPECT_EQ(host->items(), (std::vector<std::string>{item}));
    EXPECT_EQ(firstFrames.size(), 1u);
}

TEST_F(VideoHostTest, AtTheEndOfAnItemItAdvancesPausesOrDoesNothingAsAsked)
{
    auto first = video("first", 0.5, "red").string();
    auto second = video("second", 0.5, "blue").string();
    struct Case {
        const char* what;
        ItemEndAction action;
        std::string current;
        bool playing;
    };
    const Case cases[] = {
        {"advance", ItemEndAction::advance, second, true},
        {"pause", ItemEndAction::pause, first, false},
        {"none", ItemEndAction::none, first, true},
    };
    for (const auto& c : cases) {
        ends.clear();
        host->setItemEndAction(c.action);
        host->setItems({first, second});
        host->play();
        ASSERT_TRUE(runMainLoopUntil([&] { return !ends.empty(); }, playDeadline)) << c.what;
        runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(host->currentItem(), c.current) << c.what;
        EXPECT_EQ(host->isPlaying(), c.playing) << c.what;
        if (c.action != ItemEndAction::advance) {
            // Longer than the other clip lasts: nothing more plays.
            runMainLoopUntil([] { return false; }, std::chrono::milliseconds(800));
            EXPECT_EQ(ends, std::vector<std::string>{first}) << c.what << ": the rest stays queued";
            EXPECT_EQ(host->items(), (std::vector<std::string>{first, second})) << c.what;
            EXPECT_NEAR(host->currentTime(), 0.5, 0.1) << c.what << ": on its last frame";
        }
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(VideoHostTest, SeeksMutesChangesSpeedAndReportsTimeOnTheDispatchClock)
{
    host->setItems({video().string()});
    // A seek asked for before the video is ready lands when it is.
    EXPECT_TRUE(seekTo(1.0));
    EXPECT_NEAR(host->currentTime(), 1.0, 0.05);
    EXPECT_EQ(host->status(), PlayerStatus::readyToPlay);
    EXPECT_NEAR(*host->duration(), 2.0, 0.05);
    EXPECT_TRUE(seekTo(0.5));
    EXPECT_NEAR(host->currentTime(), 0.5, 0.05);

    host->setMuted(true);
    EXPECT_TRUE(host->isMuted());
    host->setVolume(7); // out of range
    EXPECT_EQ(host->volume(), 1.0);

    host->setRate(2.0);
    host->setRate(-1); // ignored
    EXPECT_EQ(host->rate(), 2.0);
    EXPECT_TRUE(runMainLoopUntil([&] { return host->pipelineRate() == 2.0; }, playDeadline))
        << host->pipelineRate().value_or(0);
    EXPECT_NEAR(host->currentTime(), 0.5, 0.05) << "a change of speed keeps the place";

    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    std::vector<double> times;
    auto observation = host->observeTime(0.25, [&](double t) { times.push_back(t); });
    clock.advance(std::chrono::milliseconds(250));
    EXPECT_TRUE(runMainLoopUntil([&] { return times.size() == 1; }));
    EXPECT_NEAR(times.at(0), 0.5, 0.05);
    observation.cancel();
    clock.advance(std::chrono::seconds(1));
    testsupport::drainMainLoop();
    EXPECT_EQ(times.size(), 1u);

    host->play();
    ASSERT_TRUE(runMainLoopUntil([&] { return ends.size() == 1; }, playDeadline));
}

TEST_F(VideoHostTest, AMissingOrCorruptFileReportsOneErrorAndNothingElse)
{
    std::ofstream(temp.path() / "corrupt.webm") << "this is not a video, only some text pretending to be one";
    const std::filesystem::path cases[] = {temp.path() / "missing.webm", temp.path() / "corrupt.webm"};
    for (const auto& file : cases) {
        errors.clear();
        host->setItems({file.string()});
        host->play();
        ASSERT_TRUE(runMainLoopUntil([&] { return !errors.empty(); }, playDeadline)) << file;
        EXPECT_EQ(host->status(), PlayerStatus::failed);
        EXPECT_FALSE(host->error().empty());
        EXPECT_FALSE(host->isPlaying());
        EXPECT_FALSE(seekTo(1.0));
        host->play();
        runMainLoopUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(errors.size(), 1u) << file << ": " << errors.front();
        EXPECT_TRUE(ends.empty());
        EXPECT_TRUE(firstFrames.empty());
    }
    // The player recovers with a good item.
    host->setItems({video().string()});
    EXPECT_TRUE(runMainLoopUntil([&] { return host->status() == PlayerStatus::readyToPlay; }, playDeadline))
        << host->error();
    EXPECT_EQ(firstFrames.size(), 1u);
}

TEST_F(VideoHostTest, HeadlessItDrawsAPlaceholderThenTheCurrentFrame)
{
    View page = ZStack({View(Color::white()), host->view().frame(160, 120)});
    EXPECT_NE(page.description().find("NativeHost(video: )"), std::string::npos) << page.description();
    ViewHost headless(page, {200, 200});
    EXPECT_TRUE(sameColor(headless.render().pixel(100, 50), Color::gray(0.15), 0.03));

    host->setItems({video().string()}); // paused: its first frame shows
    ASSERT_TRUE(runMainLoopUntil([&] { return firstFrames.size() == 1; }, playDeadline));
    Bitmap frame = headless.render();
    EXPECT_TRUE(sameColor(frame.pixel(100, 100), blue, 0.1)) << frame.pixel(100, 100).description();
    EXPECT_TRUE(sameColor(frame.pixel(10, 10), Color::white()));

    // Without a frame from outside, the video takes its natural size.
    ViewHost natural(ZStack({host->view().fixedSize()}), {400, 400});
    natural.update();
    EXPECT_NE(natural.displayList().description().find("native (120, 140, 160, 120)"), std::string::npos)
        << natural.displayList().description();
}

TEST_F(VideoHostTest, InAWindowTheFramesShowAtTheViewsFrame)
{
    View page = ZStack({View(Color::white()), host->view().frame(160, 120).offset(40, 0)});
    auto window = platform::gtk::WindowHost::create(page, platform::gtk::WindowOptions{.size = Size{300, 200}});
    ASSERT_TRUE(window);
    host->setItems({video().string()});
    host->play();
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(
        *window,
        [](const Bitmap& shot) {
            return sameColor(shot.pixel(190, 100), blue, 0.1) && sameColor(shot.pixel(40, 100), Color::white());
        },
        playDeadline))
        << window->screenshot().pixel(190, 100).description();
}

TEST_F(VideoHostTest, InAWindowAClipLoopsAndStartsAgainWithoutAComplaint)
{
    View page = ZStack({View(Color::white()), host->view().frame(160, 120)});
    auto window = platform::gtk::WindowHost::create(page, platform::gtk::WindowOptions{.size = Size{200, 200}});
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    auto item = video("loop", 0.5).string();
    host->setItems({item});
    host->setLooping(true);
    host->play();
    ASSERT_TRUE(runMainLoopUntil([&] { return ends.size() == 3; }, playDeadline));
    // Started again from its end, as a page's looping clip is.
    host->setLooping(false);
    host->setItemEndAction(ItemEndAction::pause);
    for (std::size_t end = 4; end <= 5; ++end) {
        ASSERT_TRUE(runMainLoopUntil([&] { return ends.size() == end; }, playDeadline));
        host->seek(0);
        host->play();
    }
    // And loaded again.
    host->setItems({item});
    ASSERT_TRUE(runMainLoopUntil([&] { return ends.size() == 6; }, playDeadline));
}

TEST_F(VideoHostTest, APlaylistMovesOnWithoutRebuildingAndOneClipGoesRoundShowingFramesThroughout)
{
    View page = ZStack({View(Color::white()), host->view().frame(160, 120)});
    auto window = platform::gtk::WindowHost::create(page, platform::gtk::WindowOptions{.size = Size{200, 200}});
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    GdkPaintable* picture = gtk_picture_get_paintable(GTK_PICTURE(host->widget()));
    ASSERT_TRUE(picture);
    // At each change of the picture: whether it has a frame to show.
    std::vector<bool> shows;
    g_signal_connect(picture, "invalidate-contents", G_CALLBACK(+[](GdkPaintable* paintable, gpointer data) {
        static_cast<std::vector<bool>*>(data)->push_back(gdk_paintable_get_intrinsic_width(paintable) > 0);
    }),
        &shows);
    std::vector<std::size_t> framesAtEnds;
    host->setEndOfItemHandler([&](const std::string& item) {
        ends.push_back(item);
        framesAtEnds.push_back(static_cast<std::size_t>(std::count(shows.begin(), shows.end(), true)));
    });

    const auto clip = video("clip", 0.6).string();
    const auto red = video("red", 0.6, "red").string();
    struct Case {
        const char* what;
        std::vector<std::string> items;
        int demuxers; // and decoders
        std::size_t blanks; // frameless moments once the first frame showed
    };
    const Case cases[] = {
        {"one clip going round", {clip, clip, clip}, 1, 0},
        {"two files", {red, clip}, 2, 1},
    };
    for (const auto& c : cases) {
        host->removeAllItems();
        ends.clear();
        firstFrames.clear();
        framesAtEnds.clear();
        shows.clear();
        const int demuxers = nextElementNumber("matroskademux"), decoders = nextElementNumber("vp8dec");
        host->setItems(c.items);
        host->play();
        ASSERT_TRUE(runMainLoopUntil([&] { return ends.size() == c.items.size(); }, playDeadline)) << c.what;
        EXPECT_EQ(ends, c.items) << c.what;
        EXPECT_EQ(firstFrames, c.items) << c.what;
        EXPECT_EQ(nextElementNumber("matroskademux") - demuxers - 1, c.demuxers) << c.what;
        EXPECT_EQ(nextElementNumber("vp8dec") - decoders - 1, c.demuxers) << c.what;
        const auto first = std::find(shows.begin(), shows.end(), true);
        EXPECT_EQ(static_cast<std::size_t>(std::count(first, shows.end(), false)), c.blanks) << c.what;
        // Every item showed frames of its own, the first round's included.
        for (std::size_t i = 0; i < framesAtEnds.size(); ++i) {
            EXPECT_GT(framesAtEnds[i] - (i ? framesAtEnds[i - 1] : 0), 2u) << c.what << ", item " << i;
        }
    }
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(
        *window, [](const Bitmap& shot) { return sameColor(shot.pixel(100, 100), blue, 0.1); }, playDeadline))
        << window->screenshot().pixel(100, 100).description();

    // The picture's frame is a texture over the decoded buffer: the clip's own pixels.
    auto image = GObjectPtr<GdkPaintable>::adopt(gdk_paintable_get_current_image(picture));
    ASSERT_TRUE(GDK_IS_TEXTURE(image.get()));
    auto* texture = GDK_TEXTURE(image.get());
    ASSERT_EQ(gdk_texture_get_width(texture), 160);
    std::vector<guchar> pixels(static_cast<std::size_t>(160 * 120 * 4));
    gdk_texture_download(texture, pixels.data(), 160 * 4);
    const auto centre = static_cast<std::size_t>((60 * 160 + 80) * 4); // B, G, R, A
    EXPECT_GT(pixels[centre], 200);
    EXPECT_LT(pixels[centre + 2], 60);
    g_signal_handlers_disconnect_by_data(picture, &shows);
}

// A frame filling the whole window, cropped or stretched, hides the views under it: the window
// leaves them out of its frames (no painting of them while the video plays); letterboxed, the
// views show beside it and are drawn as ever.
TEST_F(VideoHostTest, AFrameFillingTheWindowLeavesTheViewsOutOfItsFrames)
{
    using platform::media::VideoGravity;
    const auto opaque = video().string();
    const auto translucent = testsupport::media::encodeTranslucentVideo(temp.path(), "half", 2).string();
    const struct {
        const char* name;
        VideoGravity gravity;
        bool covers;
        const std::string& clip;
    } cases[] = {
        {"cropped", VideoGravity::fill, true, opaque},
        {"stretched", VideoGravity::stretch, true, opaque},
        {"letterboxed", VideoGravity::fit, false, opaque},
        // Frames with alpha show what lies beneath, whatever they fill.
        {"cropped, half transparent", VideoGravity::fill, false, translucent},
    };
    for (const auto& c : cases) {
        const auto& clip = c.clip;
        SCOPED_TRACE(c.name);
        host->removeAllItems();
        firstFrames.clear();
        host->setGravity(c.gravity);
        const auto page = [&](Color under) { return ZStack({View(under), host->view().frame(300, 300)}); };
        auto window = platform::gtk::WindowHost::create(page(Color::red()), {.size = Size{300, 300}});
        ASSERT_TRUE(window);
        ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
        EXPECT_FALSE(host->coversWidget()) << "no frame yet";
        host->setItems({clip}); // paused on its first frame
        ASSERT_TRUE(runMainLoopUntil([&] { return firstFrames.size() == 1; }, playDeadline));
        ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
        EXPECT_EQ(host->coversWidget(), c.covers);

        const auto paints = window->contentPaints();
        window->viewHost().setRoot(page(Color::green()));
        ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
        EXPECT_EQ(window->contentPaints() == paints, c.covers);
        const Bitmap shot = window->screenshot();
        if (&clip == &translucent) {
            // Half blue over the green the views now draw.
            const Color centre = shot.pixel(150, 150);
            EXPECT_TRUE(centre.g > 0.3 && centre.b > 0.3) << centre.description();
        } else {
            // The 4:3 picture, letterboxed, leaves the top and bottom to the views.
            EXPECT_TRUE(sameColor(shot.pixel(150, 150), blue, 0.1)) << shot.pixel(150, 150).description();
            EXPECT_TRUE(sameColor(shot.pixel(150, 5), c.covers ? blue : Color::green(), 0.1))
                << shot.pixel(150, 5).description();
        }
        window->close();
    }
}
