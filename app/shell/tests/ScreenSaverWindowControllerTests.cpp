#include "app/shell/ScreenSaverWindowController.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/tests/ScreenSaverTestSupport.h"
#include "app/videos/VideoManager.h"
#include "app/videos/tests/VideoTestSupport.h"
#include "viewengine/media/QueuePlayer.h"
#include "viewengine/media/SyncedQueuePlayer.h"
#include "platform/notifications/DistributedNotificationCenter.h"
#include "platform/notifications/SessionBusNotificationTransport.h"
#include "platform/ui/render/Bitmap.h"
#include "testsupport/MainLoop.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/media/VideoClips.h"

namespace shelltests {
namespace {

using namespace std::chrono_literals;
using platform::gtk::DisplayID;
using platform::ui::Bitmap;
using platform::ui::Color;
using platform::ui::Point;
using vitrane::app::ScreenSaverWindowController;
using vitrane::app::VideoManager;
using vitrane::app::ZMMItem;

bool near(const Color& a, const Color& b, double tolerance = 0.2)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance
        && std::abs(a.b - b.b) <= tolerance;
}

bool black(const Color& c)
{
    return near(c, Color::black(), 0.05);
}

class ScreenSaverWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
        displays_->active = std::vector<DisplayID>{1, 2};
        displays_->screenList = {TableDisplayProvider::screen(1), TableDisplayProvider::screen(2)};
    }
    void TearDown() override
    {
        for (auto& controller : made_)
            controller->closeWindow();
    }

    // Clips of the given patterns and lengths installed as the current landscape videos.
    void installVideos(const std::vector<std::pair<std::string, double>>& clips, int width = 160, int height = 120)
    {
        const auto folder = VideoManager::typeFolder(temp_.path() / "videos", ZMMItem::ZMMType::current);
        std::filesystem::create_directories(folder);
        std::string list;
        for (const auto& [pattern, seconds] : clips) {
            testsupport::media::encodeVideo(folder, pattern, seconds, pattern, width, height);
            list += std::string(list.empty() ? "" : ", ") + R"({"fileName": ")" + pattern + R"(.webm", "duration": )"
                + std::to_string(seconds) + "}";
        }
        videos_tests::writeText(folder / "playlist.json", R"({"landscape": [)" + list + "]}");
    }

    std::shared_ptr<ScreenSaverWindowController> make(DisplayID id, bool profiles = false)
    {
        ScreenSaverWindowController::Collaborators collaborators;
        collaborators.displays = displays_;
        collaborators.distributedCenter = &center_;
        collaborators.downloadedPlaylist
            = [manager = videoManager_] { return manager->downloadedPlaylist(ZMMItem::ZMMType::current); };
        collaborators.hasInstalledProfiles = [profiles] { return profiles; };
        auto controller = ScreenSaverWindowController::make(id, collaborators);
        if (controller)
            made_.push_back(controller);
        return controller;
    }

    // Shows the window and waits until it has drawn and faded in.
    static void show(ScreenSaverWindowController& controller)
    {
        controller.showWindow();
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return controller.window().framesDrawn() > 0; }, 20s));
    }

    // Pauses the videos once they play, so that the screen holds one picture of the clip then
    // current: each clip is loaded anew when its turn comes and shows black until its first
    // picture, which takes longer the busier the machine is.
    static void holdStill(ScreenSaverWindowController& controller)
    {
        auto& player = controller.player()->player();
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return player.isPlaying(); }, 60s));
        controller.player()->pause();
    }

    // The clip an item plays: its pattern, the name of its file.
    static std::string clipOf(const vitrane::ui::QueuePlayerItem& item)
    {
        return std::filesystem::path(item.assetURL()).stem().string();
    }

    // Waits until the window has the keyboard focus, where keys go.
    static bool waitForFocus(ScreenSaverWindowController& controller)
    {
        return testsupport::runMainLoopUntil(
            [&] { return gtk_window_is_active(GTK_WINDOW(controller.window().nativeWindow())) != FALSE; }, 20s);
    }

    // Where the pointer is on the screen, as the window tells it.
    static std::optional<Point> pointerOnScreen(ScreenSaverWindowController& controller)
    {
        const auto pointer = controller.window().pointerPosition();
        const auto origin = controller.window().positionOnScreen();
        if (!pointer || !origin)
            return std::nullopt;
        return Point{pointer->x + origin->x, pointer->y + origin->y};
    }

    testsupport::TempFolder temp_{"app-shell-screensaver"};
    std::shared_ptr<vitrane::app::Session> session_ = videos_tests::makeSession(temp_.path());
    std::shared_ptr<VideoManager> videoManager_
        = std::make_shared<VideoManager>(VideoManager::Collaborators{session_, temp_.path() / "videos", temp_.path() / "cache"});
    std::shared_ptr<TableDisplayProvider> displays_ = std::make_shared<TableDisplayProvider>();
    platform::DistributedNotificationCenter center_;
    std::vector<std::shared_ptr<ScreenSaverWindowController>> made_;
};

TEST_F(ScreenSaverWindowControllerTest, AFourThirdsClipFillsASixteenNinthsScreenWithThePointerHidden)
{
    installVideos({{"red", 3}});
    auto controller = make(1);
    ASSERT_TRUE(controller);
    ASSERT_TRUE(controller->player());
    EXPECT_TRUE(controller->hidesPointer());
    show(*controller);
    holdStill(*controller);
    auto& window = controller->window();
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(
        window,
        [](const Bitmap& shot) {
            if (shot.width() < 100 || shot.height() < 100)
                return false;
            const int w = shot.width(), h = shot.height();
            // Every corner shows the clip: cropped to fill, not letterboxed in black.
            for (auto [x, y] : {std::pair{4, 4}, {w - 5, 4}, {4, h - 5}, {w - 5, h - 5}, {w / 2, h / 2}}) {
                if (!near(shot.pixel(x, y), Color::rgb(1, 0, 0)))
                    return false;
            }
            return true;
        },
        60s));
}

TEST_F(ScreenSaverWindowControllerTest, ATwoClipPlaylistPlaysTheSecondAfterTheFirst)
{
    installVideos({{"red", 1}, {"blue", 1}});
    auto controller = make(1);
    ASSERT_TRUE(controller && controller->player());
    auto& player = controller->player()->player();
    // Each move of the player from one item to the next, as the two clips' colours.
    std::vector<std::pair<std::string, std::string>> moves;
    const auto watch = player.observeCurrentItem(
        [&](const vitrane::ui::QueuePlayerItemPtr& old, const vitrane::ui::QueuePlayerItemPtr& now) {
            if (old && now)
                moves.emplace_back(clipOf(*old), clipOf(*now));
        });
    show(*controller);
    // The loop starts where the wall clock puts it: whichever clip plays first, the other follows.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !moves.empty(); }, 60s));
    const auto& [from, to] = moves.front();
    EXPECT_TRUE((from == "red" && to == "blue") || (from == "blue" && to == "red")) << from << " to " << to;
    // Held still on the clip it plays now, the screen shows that clip.
    holdStill(*controller);
    const auto current = player.currentItem();
    ASSERT_TRUE(current);
    const Color shown = clipOf(*current) == "red" ? Color::rgb(1, 0, 0) : Color::rgb(0, 0, 1);
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(
        controller->window(),
        [&](const Bitmap& shot) {
            return shot.width() > 10 && near(shot.pixel(shot.width() / 2, shot.height() / 2), shown);
        },
        60s))
        << clipOf(*current);
}

TEST_F(ScreenSaverWindowControllerTest, WithoutVideosTheWindowIsBlackWithTheMarkerOnlyWhenProfilesAreInstalled)
{
    for (bool profiles : {false, true}) {
        auto controller = make(1, profiles);
        ASSERT_TRUE(controller);
        EXPECT_FALSE(controller->player());
        EXPECT_FALSE(controller->hidesPointer()) << "the pointer stays visible without videos";
        EXPECT_EQ(controller->showsNoContentMarker(), profiles);
        show(*controller);
        // Once faded in: white marker pixels only in the 50-point square 10 points from the lower left.
        const auto markerPixels = [](const Bitmap& shot, bool inside) {
            int count = 0;
            const int h = shot.height();
            for (int y = 0; y < h; y += 2) {
                for (int x = 0; x < shot.width(); x += 2) {
                    const bool inMarker = x >= 10 && x < 60 && y >= h - 60 && y < h - 10;
                    if (inMarker == inside && !black(shot.pixel(x, y)))
                        ++count;
                }
            }
            return count;
        };
        EXPECT_TRUE(testsupport::gtk::waitForScreenshot(controller->window(), [&](const Bitmap& shot) {
            if (shot.width() < 100 || markerPixels(shot, false) != 0)
                return false;
            const int marker = markerPixels(shot, true);
            return profiles ? marker > 50 : marker == 0;
        })) << (profiles ? "with profiles" : "without profiles");
        controller->closeWindow();
    }
}

// Every dismissal closes every screensaver window; a key release alone does not.
TEST_F(ScreenSaverWindowControllerTest, InputOfTheDismissingKindsClosesEveryWindow)
{
    installVideos({{"red", 2}});
    struct Case {
        const char* name;
        std::function<void(platform::gtk::WindowHost&)> input;
    };
    const std::vector<Case> cases{
        {"key press", [](auto& window) { testsupport::gtk::pressKey(window, XK_a); }},
        // Where the pointer already is, so that no motion comes with it.
        {"click", [](auto& window) { testsupport::gtk::click(window, {20, 20}); }},
        {"pointer motion", [](auto&) { testsupport::gtk::movePointerTo(700, 500); }},
        {"scroll", [](auto& window) { testsupport::gtk::wheel(window, {20, 20}, true); }},
    };
    for (const auto& test : cases) {
        testsupport::gtk::movePointerTo(20, 20);
        testsupport::drainMainLoop();
        auto one = make(1);
        auto two = make(2);
        ASSERT_TRUE(one && two) << test.name;
        show(*one);
        show(*two);
        // Keys go to the window with the focus: the one on top, once it has it.
        ASSERT_TRUE(waitForFocus(*two)) << test.name;
        ASSERT_TRUE(one->window().isOpen() && two->window().isOpen()) << test.name;
        test.input(two->window());
        EXPECT_TRUE(testsupport::runMainLoopUntil(
            [&] { return !one->window().isOpen() && !two->window().isOpen(); }, 20s))
            << test.name;
        EXPECT_FALSE(one->hidesPointer()) << test.name << ": the pointer shows again";
        EXPECT_FALSE(one->isMonitoring()) << test.name;
    }
}

TEST_F(ScreenSaverWindowControllerTest, AKeyReleaseAloneLeavesTheWindowOpen)
{
    testsupport::gtk::movePointerTo(20, 20);
    ASSERT_TRUE(testsupport::gtk::sendKey(XK_b, true));
    testsupport::drainMainLoop();
    auto controller = make(1);
    ASSERT_TRUE(controller);
    // The window hears of the release after the screensaver has judged it: by then a dismissal
    // would be on its way, and closes when the main loop next runs.
    bool released = false;
    controller->window().setKeyHandler([&](const platform::gtk::KeyEvent& key) {
        released = released || !key.pressed;
        return false;
    });
    show(*controller);
    ASSERT_TRUE(waitForFocus(*controller));
    ASSERT_TRUE(testsupport::gtk::sendKey(XK_b, false));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return released; }, 20s));
    testsupport::drainMainLoop();
    EXPECT_TRUE(controller->window().isOpen());
    EXPECT_TRUE(controller->isMonitoring());
}

// The pointer rests where it is while the windows show; its first move closes every window, also
// when the windows were placed anew after they showed (as a window manager places them) and the
// move keeps the pointer's place within them.
TEST_F(ScreenSaverWindowControllerTest, TheFirstMoveOfThePointerClosesEveryWindowWhereverTheyWerePlaced)
{
    installVideos({{"red", 2}});
    struct Case {
        const char* name;
        Point windowsMoveBy; // after showing; the pointer's move then follows it
    };
    for (const auto& test : {Case{"windows where they showed", {0, 0}}, Case{"windows placed anew", {-100, -50}}}) {
        SCOPED_TRACE(test.name);
        auto one = make(1);
        auto two = make(2);
        ASSERT_TRUE(one && two);
        show(*one);
        show(*two);
        const auto rest = pointerOnScreen(*two);
        ASSERT_TRUE(rest);
        Point to{rest->x + test.windowsMoveBy.x, rest->y + test.windowsMoveBy.y};
        if (test.windowsMoveBy == Point{0, 0}) {
            // Anywhere else, well inside the screen.
            to = Point{rest->x < 960 ? rest->x + 300 : rest->x - 300, rest->y < 540 ? rest->y + 200 : rest->y - 200};
        } else {
            for (auto* controller : {one.get(), two.get()}) {
                controller->window().setPositionOnScreen(test.windowsMoveBy);
                ASSERT_TRUE(testsupport::runMainLoopUntil(
                    [&] { return controller->window().positionOnScreen() == test.windowsMoveBy; }, 20s));
            }
            // The pointer stayed where it rested; the windows did not see it move.
            ASSERT_EQ(pointerOnScreen(*two), rest);
            ASSERT_TRUE(one->window().isOpen() && two->window().isOpen());
        }
        ASSERT_TRUE(testsupport::gtk::movePointerTo(static_cast<int>(to.x), static_cast<int>(to.y)));
        EXPECT_TRUE(testsupport::runMainLoopUntil(
            [&] { return !one->window().isOpen() && !two->window().isOpen(); }, 20s));
        EXPECT_FALSE(one->isMonitoring() || two->isMonitoring());
    }
}

// The program's other windows report motion where the pointer rests too (the screensaver appearing
// over them, a page window closing or opening under the pointer): such motion leaves the windows
// open; a key pressed in another window closes them.
TEST_F(ScreenSaverWindowControllerTest, MotionAnotherWindowReportsWhereThePointerRestsLeavesTheWindowsOpen)
{
    installVideos({{"red", 2}});
    ASSERT_TRUE(testsupport::gtk::movePointerTo(300, 200));
    testsupport::drainMainLoop();
    auto one = make(1);
    auto two = make(2);
    ASSERT_TRUE(one && two);
    show(*one);
    show(*two);
    const platform::gtk::InputEvent motion{platform::gtk::InputEventKind::pointerMotion};
    ScreenSaverWindowController::applicationInput(motion);
    // What the motion set going runs now; the playing clip keeps the loop busy, so it is not
    // drained.
    for (int turn = 0; turn < 100 && g_main_context_iteration(nullptr, FALSE); ++turn) {
    }
    EXPECT_TRUE(one->window().isOpen() && two->window().isOpen());
    EXPECT_TRUE(one->isMonitoring() && two->isMonitoring());

    ScreenSaverWindowController::applicationInput(platform::gtk::InputEvent{platform::gtk::InputEventKind::keyPress});
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return !one->window().isOpen() && !two->window().isOpen(); }, 20s));
}

TEST_F(ScreenSaverWindowControllerTest, TheSystemNotificationOnTheSessionBusClosesTheWindows)
{
    // A bus of the test's own: the notice sent on the tests' shared session bus would close the
    // screensavers of every program that the tests beside this one run.
    testsupport::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    center_.setTransport(platform::makeSessionBusNotificationTransport(bus.address()));
    auto one = make(1);
    auto two = make(2);
    ASSERT_TRUE(one && two);
    show(*one);
    show(*two);
    ASSERT_TRUE(platform::sendSessionBusNotification(
        platform::Notification{std::string(ScreenSaverWindowController::screenSaverDidStopNotification), {}, {}},
        bus.address()));
    EXPECT_TRUE(
        testsupport::runMainLoopUntil([&] { return !one->window().isOpen() && !two->window().isOpen(); }, 10s));
    center_.setTransport(nullptr);
}

TEST_F(ScreenSaverWindowControllerTest, TheWindowCoversTheMonitorsWholeFrameUndecoratedAndBlack)
{
    const auto monitor = platform::gtk::WindowHost::firstMonitorFrame();
    ASSERT_TRUE(monitor);
    auto controller = make(1);
    ASSERT_TRUE(controller);
    show(*controller);
    auto& window = controller->window();
    EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(window.nativeWindow())));
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return window.size() == monitor->size; }, 10s))
        << window.size().width << " x " << window.size().height;
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return window.positionOnScreen() == monitor->origin; }, 10s));
    // Every pixel black once faded in.
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(window, [&](const Bitmap& shot) {
        if (shot.width() < monitor->size.width * window.scale() - 1)
            return false;
        for (int y = 0; y < shot.height(); y += 7) {
            for (int x = 0; x < shot.width(); x += 7) {
                if (!black(shot.pixel(x, y)))
                    return false;
            }
        }
        return true;
    }));
    controller->closeWindow();
}

TEST_F(ScreenSaverWindowControllerTest, ClosingTwiceIsHarmlessAndADisplayWithoutAScreenGetsABareWindow)
{
    installVideos({{"red", 2}});
    auto controller = make(1);
    ASSERT_TRUE(controller);
    show(*controller);
    controller->closeWindow();
    EXPECT_FALSE(controller->window().isOpen());
    EXPECT_FALSE(controller->hidesPointer());
    controller->closeWindow();
    EXPECT_FALSE(controller->window().isOpen());

    auto bare = make(42);
    ASSERT_TRUE(bare) << "a display without a screen still gets its window";
    EXPECT_FALSE(bare->player());
    EXPECT_FALSE(bare->isMonitoring()) << "but no content and no triggers";

    displays_->screenList.clear();
    EXPECT_FALSE(make(1)) << "no main screen, no controller";
}

} // namespace
} // namespace shelltests
