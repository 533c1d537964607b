// Two placed windows under real headless Wayland compositors (weston's desktop shell, sway, cage on
// an X server's window, whose seat has a pointer): a landing window, clear around its content, and
// a second window over it. This test program runs again as a child under each compositor and shows
// the windows; the parent reads the compositor's output and taps it.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/gtk/DisplayProvider.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/Textures.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/description/Primitives.h"
#include "testsupport/ChildTestProgram.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/WaylandCompositor.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using platform::gtk::WindowAlignment;
using platform::gtk::WindowHost;
using platform::gtk::WindowOptions;
using testsupport::gtk::WaylandCompositor;
namespace fs = std::filesystem;

namespace {

// The child's folder, where it writes what happened and the parent leaves its go-aheads.
constexpr const char* folderVariable = "VITRANE_PLACED_WINDOWS_FOLDER";

// The sizes of the landing window's content and of the second window's.
const Size landingSize{1000, 800};
const Size pageSize{400, 300};

std::string fileText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string describe(Color colour)
{
    std::ostringstream text;
    text << "rgba(" << colour.r << ", " << colour.g << ", " << colour.b << ", " << colour.a << ")";
    return text.str();
}

void note(const fs::path& folder, const std::string& line)
{
    std::ofstream(folder / "events.txt", std::ios::app) << line << std::endl;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

// A window of this size at the centre of the main screen, tapped: noted as `name`.
std::unique_ptr<WindowHost> centredWindow(
    const fs::path& folder, const std::string& name, Size size, Color colour, Color background)
{
    WindowOptions options;
    options.size = size;
    options.background = background;
    auto window = WindowHost::create(
        View(colour).onTapGesture([folder, name] { note(folder, name + " tapped"); }), std::move(options));
    const auto main = platform::gtk::DisplayProvider::system()->mainScreen();
    if (window && main && main->displayID)
        window->align(WindowAlignment::center, LayoutDirection::leftToRight, *main->displayID);
    return window;
}

// Screenshots until two in a row, a short spell apart, are the same; empty when none are before
// the deadline.
platform::ui::Bitmap settledOutput(const WaylandCompositor& compositor)
{
    platform::ui::Bitmap last;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        const std::string file = compositor.screenshot();
        GError* error = nullptr;
        auto texture = platform::gtk::GObjectPtr<GdkTexture>::adopt(
            file.empty() ? nullptr : gdk_texture_new_from_filename(file.c_str(), &error));
        if (error)
            g_error_free(error);
        platform::ui::Bitmap next = texture ? platform::gtk::bitmapFromTexture(texture.get()) : platform::ui::Bitmap();
        if (next.width() > 0 && next.width() == last.width() && next.height() == last.height()
            && next.pngData() == last.pngData())
            return next;
        last = std::move(next);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    return {};
}

class PlacedWindowsOnWaylandChild : public testing::Test {
protected:
    void SetUp() override
    {
        const char* folder = std::getenv(folderVariable);
        if (!folder)
            GTEST_SKIP() << "run under a compositor by PlacedWindowsOnWayland only";
        folder_ = folder;
    }
    fs::path folder_;
};

} // namespace

// The child: the landing window, then (once the parent has read the screen) the second window,
// shown until the parent is done.
TEST_F(PlacedWindowsOnWaylandChild, ShowsTheLandingWindowThenASecondWindowOverIt)
{
    auto landing = centredWindow(folder_, "landing", landingSize, Color::green(), Color::clear());
    ASSERT_TRUE(landing);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*landing));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*landing));
    note(folder_, "landing shown");
    ASSERT_TRUE(
        testsupport::runMainLoopUntil([&] { return fs::exists(folder_ / "second"); }, std::chrono::seconds(120)));
    auto page = centredWindow(folder_, "page", pageSize, Color::blue(), Color::white());
    ASSERT_TRUE(page && page->placedPosition());
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*page));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*page));
    note(folder_,
        "page shown at " + std::to_string(std::lround(page->placedPosition()->x)) + " "
            + std::to_string(std::lround(page->placedPosition()->y)));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return fs::exists(folder_ / "done"); }, std::chrono::seconds(180)));
}

// Under cage (whose seat has a pointer) a second window opened over the landing window shows its
// content at its place and leaves the rest of the screen as the landing window showed it (the
// landing page around it), as a window placed on X11 leaves the rest of the screen visible; a tap
// outside its content goes to the landing window beneath, not to it. (weston's desktop shell puts
// black behind every full-screen window, and sway shows one full-screen window alone: there the
// second window hides the landing window around it.)
TEST(PlacedWindowsOnWayland, ASecondWindowLeavesTheLandingWindowAroundItAndTapsOutsideItReachTheLandingWindow)
{
    const WaylandCompositor::OutputSize output{1920, 1080};
    std::string why;
    const auto compositor = WaylandCompositor::start(WaylandCompositor::Kind::cage, output, why);
    ASSERT_TRUE(compositor && compositor->hasPointer()) << why;
    testsupport::TempFolder folder("placed-windows");
    auto environment = compositor->clientEnvironment();
    environment[folderVariable] = folder.path().string();
    const pid_t child
        = testsupport::spawnThisTestProgram("PlacedWindowsOnWaylandChild.*", environment, folder.path() / "child.log");
    ASSERT_GT(child, 0);
    const auto events = [&] { return fileText(folder.path() / "events.txt"); };
    const auto stopChild = [&] {
        std::ofstream(folder.path() / "done");
        int status = 0;
        if (!waitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, std::chrono::seconds(30))) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
    };

    const bool landingShown
        = waitFor([&] { return events().find("landing shown") != std::string::npos; }, std::chrono::seconds(90));
    const auto landing = landingShown ? settledOutput(*compositor) : platform::ui::Bitmap();
    std::ofstream(folder.path() / "second");
    const bool pageShown
        = waitFor([&] { return events().find("page shown") != std::string::npos; }, std::chrono::seconds(90));
    const auto both = pageShown ? settledOutput(*compositor) : platform::ui::Bitmap();
    if (!landingShown || !pageShown || landing.width() != output.width || both.width() != output.width) {
        stopChild();
        FAIL() << "the windows did not show: " << fileText(folder.path() / "child.log");
    }
    ASSERT_TRUE(testsupport::ui::sameColor(landing.pixel(960, 540), Color::green(), 0.02));
    // Where the child's second window was put.
    Rect pageFrame{{}, pageSize};
    std::istringstream(events().substr(events().find("page shown at ") + 14)) >> pageFrame.origin.x
        >> pageFrame.origin.y;

    // Inside the second window's content: its content; everywhere else: the landing window's.
    std::size_t differ = 0;
    for (int y = 0; y < both.height(); y += 4)
        for (int x = 0; x < both.width(); x += 4) {
            const bool inside
                = x >= pageFrame.minX() && x < pageFrame.maxX() && y >= pageFrame.minY() && y < pageFrame.maxY();
            const Color expected = inside ? Color::blue() : landing.pixel(x, y);
            differ += testsupport::ui::sameColor(both.pixel(x, y), expected, 0.02) ? 0 : 1;
        }
    EXPECT_EQ(differ, 0u) << "pixels (of a 4-pixel grid) that differ from the landing window's around the "
                             "second window, or from its content inside it; at the screen's corner "
                          << describe(both.pixel(5, 5)) << ", beside the second window "
                          << describe(both.pixel(
                                 static_cast<int>(pageFrame.minX()) - 20, static_cast<int>(pageFrame.midY())));

    // On the landing window's content, outside the second window's.
    ASSERT_TRUE(compositor->click(static_cast<int>(pageFrame.minX()) - 100, static_cast<int>(pageFrame.midY())));
    EXPECT_TRUE(waitFor([&] { return events().find("landing tapped") != std::string::npos; }, std::chrono::seconds(20)))
        << events();
    EXPECT_EQ(events().find("page tapped"), std::string::npos) << events();
    // The second window still takes the taps on its content.
    ASSERT_TRUE(compositor->click(static_cast<int>(pageFrame.midX()), static_cast<int>(pageFrame.midY())));
    EXPECT_TRUE(waitFor([&] { return events().find("page tapped") != std::string::npos; }, std::chrono::seconds(20)))
        << events();
    stopChild();
}
