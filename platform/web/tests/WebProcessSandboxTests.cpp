#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/WebHost.h"
#include "platform/web/WebProcessSandbox.h"
#include "testsupport/MainLoop.h"
#include "testsupport/NamespaceDenial.h"
#include "testsupport/ui/UiTestSupport.h"

using platform::web::probeWebProcessSandbox;
using platform::web::SandboxSetting;
using platform::web::WebHost;

namespace {

void collect(const gchar*, GLogLevelFlags, const gchar* message, gpointer lines)
{
    static_cast<std::vector<std::string>*>(lines)->push_back(message);
}

} // namespace

// Whether web processes can start, for each setting: bubblewrap is asked only when WebKit would
// run it, and a failure says why.
TEST(WebProcessSandbox, IsProbedOnlyWhereWebKitWouldStartItAndAFailureSaysWhy)
{
    const std::string missing = "/nonexistent/bwrap";
    struct Case {
        const char* what;
        SandboxSetting setting;
        bool starts;
    };
    // The test environment turns the sandbox off exactly where this machine cannot make one.
    const bool machineMakesOne = !std::getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
    const std::vector<Case> cases{
        {"the sandbox turned off", {.disableVariable = "1", .insideFlatpak = false, .bubblewrap = missing}, true},
        {"the variable set to 0", {.disableVariable = "0", .insideFlatpak = false, .bubblewrap = missing}, false},
        {"inside a flatpak", {.disableVariable = std::nullopt, .insideFlatpak = true, .bubblewrap = missing}, true},
        {"no bubblewrap", {.disableVariable = std::nullopt, .insideFlatpak = false, .bubblewrap = missing}, false},
        {"this machine's bubblewrap", {}, machineMakesOne},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto probe = probeWebProcessSandbox(c.setting);
        EXPECT_EQ(probe.starts, c.starts) << probe.reason;
        EXPECT_EQ(probe.reason.empty(), c.starts) << probe.reason;
        if (!probe.starts)
            EXPECT_NE(
                probe.reason.find("sandbox cannot start (" + c.setting.bubblewrap.string() + ": "), std::string::npos)
                << probe.reason;
    }
    const auto missingOne = probeWebProcessSandbox({.bubblewrap = missing});
    EXPECT_NE(missingOne.reason.find("No such file or directory"), std::string::npos) << missingOne.reason;
}

// A process refused new namespaces, as in a container: bubblewrap cannot make WebKit's sandbox.
// No web view is made (WebKit would end the process at its first web process), the log says why
// once, and the page that takes a web view's place shows the reason on white. Reads what a
// process decides once, so it runs in a process of its own.
TEST(WebSandboxDenied, NoWebViewIsMadeTheReasonIsLoggedOnceAndThePageInItsPlaceShowsIt)
{
    if (gdk_display_get_default())
        GTEST_SKIP() << "the display was opened before: run in a process of its own";
    // The sandbox stays on: WebKit would otherwise run the page unconfined.
    g_unsetenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
    ASSERT_TRUE(testsupport::denyNewNamespaces());
    std::vector<std::string> warnings;
    const guint handler = g_log_set_handler("Vitrane", G_LOG_LEVEL_WARNING, collect, &warnings);

    auto first = WebHost::create();
    if (first) {
        // What the program met: the first web process ends it ("Failed to fully launch dbus-proxy").
        first->loadHtml("<p>shown</p>", "https://example.invalid/");
        testsupport::runMainLoopUntil([&] { return !first->isLoading() && first->uri() == "https://example.invalid/"; },
            std::chrono::seconds(60));
    }
    EXPECT_FALSE(first);
    EXPECT_FALSE(WebHost::create());
    const auto reason = WebHost::unavailableReason();
    g_log_remove_handler("Vitrane", handler);
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("sandbox cannot start (/usr/bin/bwrap: "), std::string::npos) << *reason;
    EXPECT_NE(reason->find("Operation not permitted"), std::string::npos) << *reason;
    EXPECT_EQ(warnings, std::vector<std::string>{"No web content is shown: " + *reason + "."});

    const platform::ui::Size size{600, 200};
    const auto page = testsupport::ui::renderToPng(WebHost::unavailablePage(), size);
    ASSERT_FALSE(page.isEmpty());
    int white = 0;
    int dark = 0;
    int darkInCorner = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const auto colour = page.pixel(x, y);
            if (testsupport::ui::sameColor(colour, platform::ui::Color::white()))
                ++white;
            else if (colour.r < 0.3 && colour.g < 0.3 && colour.b < 0.3) {
                ++dark;
                darkInCorner += x < 300 && y < 40;
            }
        }
    }
    // White, the reason's text in black from the top left corner, as a web view's error page.
    EXPECT_GT(white, page.width() * page.height() * 8 / 10);
    EXPECT_GT(dark, 200);
    EXPECT_GT(darkInCorner, 50);
}
