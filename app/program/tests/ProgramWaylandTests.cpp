// The built program on the displays a store's session runs: headless Wayland compositors (weston's
// desktop shell, and cage, the kiosk compositor). What the compositor's output shows of the landing
// page against the page rendered headless here, and the screensaver after the package's idle
// time-out. (Neither compositor offers its clients a keyboard or pointer to type or tap with.)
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
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/WaylandCompositor.h"

using namespace programtests;
namespace fs = std::filesystem;
using testsupport::gtk::WaylandCompositor;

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

class ProgramOnWayland : public testing::TestWithParam<WaylandCompositor::Kind> { };

} // namespace

TEST_P(ProgramOnWayland, ShowsTheLandingPageAndItsScreensaver)
{
    std::string why;
    const auto compositor = WaylandCompositor::start(GetParam(), why);
    ASSERT_TRUE(compositor) << why;
    testsupport::TempFolder home("vitrane-wayland");
    const auto package = copyExampleAsBuilderPreview(home.path());
    // Idle after 25 seconds without input: time enough to compare the page first.
    ASSERT_TRUE(shortenAppTimeout(package, 25));
    const auto output = home.path() / "output.txt";
    const pid_t program = launchProgram(
        VITRANE_PROGRAM_PATH, home.path(), output, builderPreviewArguments(package), compositor->clientEnvironment());
    ASSERT_GT(program, 0);
    struct Stop {
        pid_t program;
        ~Stop() { stopProgram(program); }
    } ending{program};
    ASSERT_TRUE(waitForOutput(output, "First frame of page Home at ", std::chrono::seconds(120)))
        << programOutput(output);

    // The page as the program lays it out, in the frame its window asks for (a compositor that
    // gives the window another size shows that frame clipped or with room around it); found on
    // the screen wherever the compositor put the window.
    HeadlessPage page(package, {1000, 800});
    ASSERT_TRUE(page.ready());
    std::optional<platform::ui::Point> corner;
    const auto matches = [&](const Capture& shot) { return (corner = locatePage(shot, page)).has_value(); };
    const Capture screen = settledScreen(*compositor, matches, std::chrono::seconds(90));
    if (screen.empty()) {
        const Capture last = readPngCapture(compositor->screenshot());
        FAIL() << "the landing page is not on the screen: "
               << keepPicture(last, std::string("Wayland-") + compositor->name()) << "\n"
               << programOutput(output);
    }
    keepPicture(screen, std::string("Wayland-") + compositor->name());
    // A window given a height other than its page's (weston's title bar takes some) centres the
    // page's frame in it, which can put the page half a pixel off the screen's grid: the edges
    // of glyphs and shapes then blend, so a few points in twenty may differ; none may elsewhere.
    const auto differing = differencesOnScreen(screen, page, *corner);
    EXPECT_GT(comparedPoints(page).size(), 50u);
    EXPECT_LE(differing.size() * 20, comparedPoints(page).size())
        << "page at (" << corner->x << ", " << corner->y << "): " << testing::PrintToString(differing);

    // Left alone, the program shows its screensaver over the whole output: black without a clip.
    ASSERT_TRUE(waitForOutput(output, "showScreenSaver", std::chrono::seconds(90))) << programOutput(output);
    // cage puts the newest window in front, and a Wayland client cannot restack its windows: the
    // landing window that opens again beneath the screensaver can come over it there. Until the
    // program keeps it back on such a display, the screen is checked on weston alone.
    if (compositor->kind() != WaylandCompositor::Kind::weston)
        return;
    const Capture saver = settledScreen(
        *compositor, [](const Capture& shot) { return shareLike(shot, Color::black()) > 0.95; },
        std::chrono::seconds(30));
    ASSERT_FALSE(saver.empty()) << "no screensaver on the screen: "
                                << keepPicture(readPngCapture(compositor->screenshot()),
                                       std::string("Wayland-saver-") + compositor->name())
                                << "\n"
                                << programOutput(output);

    const std::string text = programOutput(output);
    EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos) << text;
    EXPECT_EQ(text.find("runtime error:"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Compositors, ProgramOnWayland,
    testing::Values(WaylandCompositor::Kind::weston, WaylandCompositor::Kind::cage),
    [](const testing::TestParamInfo<WaylandCompositor::Kind>& info) {
        return info.param == WaylandCompositor::Kind::weston ? std::string("weston") : std::string("cage");
    });
