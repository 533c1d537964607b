#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "examples/sample/ExamplePackage.h"
#include "examples/sample/PageDisplay.h"
#include "examples/web/ExampleWebSession.h"
#include "platform/gtk/WindowHost.h"
#include "platform/web/WebHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/web/WebSession.h"
#include "webbridge/session/Session.h"
#include "webbridge/views/SKWebView.h"
#include "webbridge/views/WKWebView.h"

using namespace vitrane::examples;
using platform::web::EvaluationResult;
using testsupport::runMainLoopUntil;

namespace {

// Web processes start slowly under the sanitizers on a small machine.
constexpr auto webDeadline = std::chrono::seconds(60);

std::string evaluated(platform::web::WebHost& host, const std::string& script)
{
    std::optional<EvaluationResult> result;
    host.evaluateJavaScript(script, [&](const EvaluationResult& r) { result = r; });
    runMainLoopUntil([&] { return result.has_value(); }, webDeadline);
    return result ? result->json : "no answer";
}

// The page of the example package's web site, in the session's one handed-out web view.
platform::web::WebHost* sitePage()
{
    const auto views = vitrane::webbridge::Session::shared().webViews();
    if (views.size() != 1 || !views.front()->wkWebView())
        return nullptr;
    return &views.front()->wkWebView()->host();
}

} // namespace

TEST(ExampleWebSession, TheWebPageShowsThePackagesSiteThroughTheBridge)
{
    std::optional<ExampleWebSession> session(std::in_place, examplePackageFolder());
    EXPECT_TRUE(vitrane::ui::WebSession::shared());
    auto display = std::make_optional(displayPackagePage(examplePackageFolder(), std::string("Web")));
    ASSERT_FALSE(display->error) << *display->error;

    // Preloaded as a document does: the site is there before the page shows.
    session->preload(*display);
    const auto node = display->root->firstDescendant(
        [](const vitrane::ui::ViewData& n) { return n.viewType() == vitrane::ui::ViewType::localWebView; });
    ASSERT_TRUE(node);
    const auto preloaded = vitrane::webbridge::Session::shared().wkWebView(node->match->identifier());
    ASSERT_TRUE(preloaded) << "no display, or the site did not form an address";
    EXPECT_EQ(preloaded->host().uri(), "signkit:/index.html");
    // Its own files (style and script) come through the scheme.
    EXPECT_TRUE(runMainLoopUntil(
        [&] {
            return evaluated(preloaded->host(), "typeof window.SignKit + ' ' + document.readyState")
                == "\"object complete\"";
        },
        webDeadline));

    auto window = platform::gtk::WindowHost::create(
        display->view, platform::gtk::WindowOptions{.size = platform::ui::Size{800, 600}});
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(runMainLoopUntil([] { return sitePage() != nullptr; }, webDeadline))
        << vitrane::webbridge::Session::shared().webViews().size() << " web views";
    auto& page = *sitePage();
    EXPECT_EQ(&page, &preloaded->host()) << "the page's view takes the preloaded site";
    EXPECT_EQ(preloaded->loadCount(), 1u);
    // What the page's web-content view tells it reaches the site's SignKit.trigger through the
    // bridge (a web view carries out only the latest of the messages ordered before an update).
    EXPECT_TRUE(runMainLoopUntil(
        [&] {
            return evaluated(page, "document.getElementById('events').textContent").find("accessibilitySettings")
                != std::string::npos;
        },
        webDeadline))
        << evaluated(page, "document.getElementById('events').textContent");
    // The site's navy, where the page itself is white.
    const auto navy = platform::ui::Color::rgb(27 / 255.0, 42 / 255.0, 78 / 255.0);
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(
        *window,
        [&](const platform::ui::Bitmap& shot) {
            return testsupport::ui::sameColor(shot.pixel(700, 500), navy, 0.03)
                && testsupport::ui::sameColor(shot.pixel(10, 590), navy, 0.03);
        },
        webDeadline));

    // The page gone, its web view leaves the session; the session ends with the run.
    window.reset();
    display.reset();
    testsupport::drainMainLoop();
    EXPECT_TRUE(vitrane::webbridge::Session::shared().webViews().empty());
    session.reset();
    EXPECT_FALSE(vitrane::ui::WebSession::shared());
    EXPECT_EQ(vitrane::webbridge::Session::shared().sessionStatus(), vitrane::webbridge::SKSessionStatus::inactive);
}
