// The built program where WebKit's sandbox cannot start (new namespaces refused, as in a container):
// the landing page shows whole, the web page's web view shows why there is no web content, the log
// says so once, and the program keeps running.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/program/tests/HeadlessPage.h"
#include "app/program/tests/PageCapture.h"
#include "app/program/tests/ProgramTestSupport.h"
#include "testsupport/NamespaceDenial.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"

// Last: the X11 macros (None, Status, Bool) would reach the headers after it.
#include "app/program/tests/XConnection.h"

using namespace programtests;
using platform::ui::Color;

// The test's own process is refused new namespaces too (it runs alone), so that the pages rendered
// here to compare with meet the same: their web views show the same reason.
TEST(ProgramWithoutWebSandbox, HomeShowsWholeTheWebPageShowsWhyAndTheLogSaysItOnce)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    // The sandbox stays on for the program: only its start is refused.
    unsetenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
    ASSERT_TRUE(testsupport::denyNewNamespaces());
    testsupport::TempFolder home("vitrane-web-sandbox");
    const auto package = copyExampleAsBuilderPreview(home.path());
    const auto output = home.path() / "output.txt";
    const pid_t program = startProgram(home.path(), output, builderPreviewArguments(package));
    ASSERT_GT(program, 0);
    const StopAtEnd ending{program};
    // The example's web page builds its web view at the start: WebKit ended the program there.
    ASSERT_TRUE(waitForOutput(output, "First frame of page Home at ", std::chrono::seconds(120)))
        << programOutput(output);
    XConnection x;
    ASSERT_TRUE(x.display());
    const auto homeWindow = x.windowOf(program, "Window");
    ASSERT_TRUE(homeWindow);
    const Capture homeShot = settledCapture(x, *homeWindow, std::chrono::seconds(60));
    ASSERT_FALSE(homeShot.empty()) << "the window did not settle";
    const platform::ui::Size size{static_cast<double>(homeShot.width), static_cast<double>(homeShot.height)};
    HeadlessPage homePage(package, size);
    ASSERT_TRUE(homePage.ready());
    // Every view of Home, as rendered here.
    EXPECT_GT(comparedPoints(homePage).size(), 100u);
    EXPECT_EQ(differences(homeShot, homePage), std::vector<std::string>{});
    keepPicture(homeShot, "HomeWithoutWebSandbox");

    const auto link = homePage.host->frame("linkToWeb");
    ASSERT_TRUE(link);
    x.click(*homeWindow, testsupport::ui::centerOf(*link));
    std::optional<Window> web;
    for (int tries = 0; tries < 300 && !web; ++tries) {
        for (const Window window : x.windowsOf(program, "Window"))
            if (window != *homeWindow)
                web = window;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(web) << "no window opened for the web page";
    const Capture webShot = settledCapture(x, *web, std::chrono::seconds(60));
    ASSERT_FALSE(webShot.empty()) << "the window did not settle";
    HeadlessPage webPage(package, size, "Web");
    ASSERT_TRUE(webPage.ready());
    // The page's bar and the web view's place: the reason on white, where the site's navy was.
    const auto site = webPage.host->frame("welcomeSite");
    ASSERT_TRUE(site);
    EXPECT_EQ(differences(webShot, webPage, {"webHome", "webBar", "welcomeSite"}), std::vector<std::string>{});
    const int area = static_cast<int>(site->width() * site->height());
    EXPECT_GT(pixelsLike(webShot, *site, Color::white(), 0.02), area * 8 / 10);
    EXPECT_LT(pixelsLike(webShot, *site, Color::rgba8(27, 42, 78), 0.03), area / 100);
    EXPECT_GT(pixelsLike(webShot, *site, Color::black(), 0.3), 100);
    keepPicture(webShot, "WebPageWithoutWebSandbox");

    EXPECT_EQ(kill(program, 0), 0) << "the program ended";
    const std::string said = programOutput(output);
    EXPECT_EQ(occurrences(said, "No web content is shown: the web processes' sandbox cannot start ("), 1u) << said;
    EXPECT_EQ(said.find("Failed to fully launch dbus-proxy"), std::string::npos) << said;
}
