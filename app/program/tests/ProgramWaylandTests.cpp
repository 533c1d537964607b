// The built program on the displays a store's session runs: headless Wayland compositors (weston's
// desktop shell, cage, the kiosk compositor, and sway). What the compositor's whole output shows of
// the landing page against what an X screen of the output's size shows of it (the same program on
// Xvfb, no window manager), and the screensaver after the package's idle time-out. Neither weston
// nor cage offers a keyboard or pointer to type or tap with: a key that ends the screensaver is
// typed on sway, a wlroots compositor that offers a virtual keyboard.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "app/program/tests/HeadlessPage.h"
#include "app/program/tests/PageCapture.h"
#include "app/program/tests/ProgramTestSupport.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/WaylandCompositor.h"
#include "testsupport/gtk/XServer.h"

// Last: the X11 macros (None, Status, Bool) would reach the headers after it.
#include "app/program/tests/XConnection.h"

using namespace programtests;
namespace fs = std::filesystem;
using testsupport::gtk::WaylandCompositor;
using testsupport::gtk::XServer;

namespace {

// Screenshots until two in a row, a short spell apart, are the same and `check` holds for it;
// empty when none does before the deadline.
Capture settledScreen(const WaylandCompositor& compositor, const std::function<bool(const Capture&)>& check,
    std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    Capture last;
    while (std::chrono::steady_clock::now() < end) {
        Capture next = readPngCapture(compositor.screenshot());
        if (!next.empty() && next == last && check(next))
            return next;
        last = std::move(next);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    return {};
}

// How much of the screen is about this colour, 0 to 1, read on a coarse grid.
double shareLike(const Capture& screen, Color colour)
{
    int like = 0, all = 0;
    for (int y = 5; y < screen.height; y += 10)
        for (int x = 5; x < screen.width; x += 10, ++all)
            like += testsupport::ui::sameColor(screen.pixel(x, y), colour, 0.05) ? 1 : 0;
    return all ? static_cast<double>(like) / all : 0;
}

// The program in builder preview of the example, on the compositor's display, idle after 25
// seconds without input (time enough to read the page first); stopped when this ends.
struct ProgramOnCompositor {
    testsupport::TempFolder home{"vitrane-wayland"};
    fs::path package;
    fs::path output = home.path() / "output.txt";
    pid_t program = -1;
    ~ProgramOnCompositor()
    {
        if (program > 0)
            stopProgram(program);
    }
};

// Starts it, and waits for the first frame of its landing page.
void startOnCompositor(ProgramOnCompositor& run, const WaylandCompositor& compositor)
{
    run.package = copyExampleAsBuilderPreview(run.home.path());
    ASSERT_TRUE(shortenAppTimeout(run.package, 25));
    run.program = launchProgram(VITRANE_PROGRAM_PATH, run.home.path(), run.output, builderPreviewArguments(run.package),
        compositor.clientEnvironment());
    ASSERT_GT(run.program, 0);
    ASSERT_TRUE(waitForOutput(run.output, "First frame of page Home at ", std::chrono::seconds(120)))
        << programOutput(run.output);
}

// Waits for the screensaver over the whole output (black without a clip). The compositor stacks
// the windows (cage shows the newest in front): the landing window, which on X11 opens again
// beneath the screensaver once it has closed the page windows, waits for its end instead; the
// screen is read after that moment.
void expectScreensaverOnScreen(const WaylandCompositor& compositor, const fs::path& output)
{
    ASSERT_TRUE(waitForOutput(output, "showScreenSaver", std::chrono::seconds(90))) << programOutput(output);
    ASSERT_TRUE(waitForOutput(output, "The window of page Home waits for the screensaver", std::chrono::seconds(30)))
        << programOutput(output);
    // A minute: at the suite's start, with every display test starting at once, the compositor
    // can take half of one to show the new window.
    const Capture saver = settledScreen(
        compositor, [](const Capture& shot) { return shareLike(shot, Color::black()) > 0.95; },
        std::chrono::seconds(60));
    ASSERT_FALSE(saver.empty()) << "no screensaver on the screen: "
                                << keepPicture(readPngCapture(compositor.screenshot()),
                                       std::string("Wayland-saver-") + compositor.name())
                                << "\n"
                                << programOutput(output);
}

// Neither the sanitizers nor the undefined-behaviour checks said anything.
void expectCleanOutput(const fs::path& output)
{
    const std::string text = programOutput(output);
    EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos) << text;
    EXPECT_EQ(text.find("runtime error:"), std::string::npos) << text;
}

// Where two screens of one size differ: how many pixels, and the rectangle that holds them; a
// difference of size counts every pixel.
struct ScreenDifference {
    std::size_t pixels = 0;
    std::size_t grey = 0;
    int left = 0, top = 0, right = -1, bottom = -1;
};
ScreenDifference differenceBetween(const Capture& shown, const Capture& expected)
{
    ScreenDifference difference;
    if (shown.width != expected.width || shown.height != expected.height) {
        difference.pixels = std::max(shown.pixels.size(), expected.pixels.size());
        return difference;
    }
    // The toolkit's window background, the grey a window shows where nothing of it draws.
    const Color themeGrey{0.98, 0.98, 0.98};
    difference.left = shown.width;
    difference.top = shown.height;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            if (!testsupport::ui::sameColor(shown.pixel(x, y), expected.pixel(x, y), 0.03)) {
                ++difference.pixels;
                if (testsupport::ui::sameColor(shown.pixel(x, y), themeGrey, 0.05))
                    ++difference.grey;
                difference.left = std::min(difference.left, x);
                difference.top = std::min(difference.top, y);
                difference.right = std::max(difference.right, x);
                difference.bottom = std::max(difference.bottom, y);
            }
    return difference;
}

// The whole screen of an X display, once two captures a short spell apart are the same and not all
// black; empty when none is before the deadline.
Capture settledXScreen(const XConnection& x, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    Capture last;
    while (std::chrono::steady_clock::now() < end) {
        Capture next = x.capture(x.root());
        if (!next.empty() && next == last && shareLike(next, Color::black()) < 0.99)
            return next;
        last = std::move(next);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    return {};
}

// A compositor and the size of its output.
struct Output {
    WaylandCompositor::Kind kind;
    int width;
    int height;
};

class ProgramOnWayland : public testing::TestWithParam<Output> { };

} // namespace

// The landing page where the package's alignment and offsets put its window on a screen of the
// output's size, at its description's size, cut only at the screen's edges, and black around it, as
// an X screen of that size without a window manager or desktop shows it: not on the toolkit's grey,
// not laid out at the output's size. Then, left alone, the screensaver over the whole output.
TEST_P(ProgramOnWayland, ShowsTheLandingPageAsAnXScreenOfItsSizeShowsItThenItsScreensaver)
{
    const Output output = GetParam();
    std::string why;
    const auto compositor = WaylandCompositor::start(output.kind, {output.width, output.height}, why);
    ASSERT_TRUE(compositor) << why;
    const auto screen = XServer::start(output.width, output.height, why);
    ASSERT_TRUE(screen) << why;
    const std::string name
        = std::string(compositor->name()) + "-" + std::to_string(output.width) + "x" + std::to_string(output.height);

    // The same program on the X screen, side by side with the one on the compositor (its idle
    // time-out left at the package's two minutes: no screensaver while it is read), on a session
    // bus of its own: on one bus the second of two would hand its start to the first and show
    // nothing.
    const testsupport::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    ProgramOnCompositor onX11;
    onX11.package = copyExampleAsBuilderPreview(onX11.home.path());
    onX11.program
        = launchProgram(VITRANE_PROGRAM_PATH, onX11.home.path(), onX11.output, builderPreviewArguments(onX11.package),
            {{"DISPLAY", screen->display()}, {"GDK_BACKEND", "x11"}, {"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    ASSERT_GT(onX11.program, 0);
    ProgramOnCompositor run;
    ASSERT_NO_FATAL_FAILURE(startOnCompositor(run, *compositor));
    ASSERT_TRUE(waitForOutput(onX11.output, "First frame of page Home at ", std::chrono::seconds(120)))
        << programOutput(onX11.output);
    const XConnection x(screen->display().c_str());
    ASSERT_TRUE(x.display());
    const Capture expected = settledXScreen(x, std::chrono::seconds(60));
    ASSERT_FALSE(expected.empty()) << "the X screen did not settle";
    keepPicture(expected, "Wayland-" + name + "-X11");
    stopProgram(onX11.program);
    onX11.program = -1;

    // The compositor's output, pixel for pixel (a few edge pixels of glyphs and pictures aside).
    ScreenDifference difference;
    const auto matches = [&](const Capture& shot) {
        difference = differenceBetween(shot, expected);
        return difference.pixels * 2000 <= expected.pixels.size();
    };
    const Capture shown = settledScreen(*compositor, matches, std::chrono::seconds(90));
    const Capture last = shown.empty() ? readPngCapture(compositor->screenshot()) : shown;
    keepPicture(last, "Wayland-" + name);
    if (shown.empty())
        difference = differenceBetween(last, expected);
    EXPECT_FALSE(shown.empty()) << difference.pixels << " pixels differ from the X screen's (" << difference.grey
                                << " of them grey), within (" << difference.left << ", " << difference.top << ") - ("
                                << difference.right << ", " << difference.bottom << "); the output is " << last.width
                                << " x " << last.height << "\n"
                                << programOutput(run.output);
    // The page is laid out at its description's size, whatever the output's.
    EXPECT_NE(programOutput(run.output).find("Page Home is laid out at 1000 x 800 points\n"), std::string::npos)
        << programOutput(run.output);

    // Left alone, the program shows its screensaver over the whole output; where cage's seat has a
    // pointer, the pointer entering the screensaver's window as it maps leaves it on.
    ASSERT_NO_FATAL_FAILURE(expectScreensaverOnScreen(*compositor, run.output));
    expectCleanOutput(run.output);
}

INSTANTIATE_TEST_SUITE_P(Compositors, ProgramOnWayland,
    testing::Values(Output{WaylandCompositor::Kind::cage, 1920, 1080}, Output{WaylandCompositor::Kind::cage, 1280, 720},
        Output{WaylandCompositor::Kind::cage, 720, 1280}, Output{WaylandCompositor::Kind::weston, 1920, 1080},
        Output{WaylandCompositor::Kind::sway, 1920, 1080}),
    [](const testing::TestParamInfo<Output>& info) {
        const char* kind = info.param.kind == WaylandCompositor::Kind::weston ? "weston"
            : info.param.kind == WaylandCompositor::Kind::cage                ? "cage"
                                                                              : "sway";
        return std::string(kind) + "_" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

// Idle brings the screensaver over the output, and the user's input ends it: the landing page is on
// the screen again. A key on sway (its seat has no pointer here, headless and with no pointer
// device); a move of the pointer under cage, whose seat has one (the pointer entering the
// screensaver's window as it mapped did not end it).
TEST(ProgramOnWaylandInput, AKeyOrAMoveOfThePointerEndsTheScreensaverAndTheLandingPageShows)
{
    struct Case {
        WaylandCompositor::Kind kind;
        WaylandCompositor::OutputSize output;
        const char* dismissal;
    };
    for (const auto& test : {Case{WaylandCompositor::Kind::sway, {1920, 1080}, "a key press"},
             Case{WaylandCompositor::Kind::cage, {1920, 1080}, "pointer motion"}}) {
        std::string why;
        const auto compositor = WaylandCompositor::start(test.kind, test.output, why);
        ASSERT_TRUE(compositor) << why;
        SCOPED_TRACE(compositor->name());
        ProgramOnCompositor run;
        ASSERT_NO_FATAL_FAILURE(startOnCompositor(run, *compositor));
        ASSERT_NO_FATAL_FAILURE(expectScreensaverOnScreen(*compositor, run.output));

        const auto landings = occurrences(programOutput(run.output), "showLandingContent");
        if (test.kind == WaylandCompositor::Kind::sway)
            ASSERT_TRUE(compositor->pressKey("space"));
        else
            ASSERT_TRUE(compositor->movePointerTo(700, 400) && compositor->movePointerTo(900, 500));
        ASSERT_TRUE(waitForMore(run.output, "showLandingContent", landings, std::chrono::seconds(30)))
            << programOutput(run.output);
        HeadlessPage page(run.package, {1000, 800});
        ASSERT_TRUE(page.ready());
        const Capture screen = settledScreen(
            *compositor, [&](const Capture& shot) { return locatePage(shot, page).has_value(); },
            std::chrono::seconds(60));
        EXPECT_FALSE(screen.empty()) << "the landing page is not on the screen after the input: "
                                     << keepPicture(readPngCapture(compositor->screenshot()),
                                            std::string("Wayland-after-") + compositor->name())
                                     << "\n"
                                     << programOutput(run.output);
        EXPECT_NE(programOutput(run.output).find(std::string("Screensaver dismissed by ") + test.dismissal),
            std::string::npos)
            << programOutput(run.output);
        expectCleanOutput(run.output);
    }
}
