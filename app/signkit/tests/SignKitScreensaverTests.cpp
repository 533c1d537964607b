// The screensaver's events reaching a page shown by the shared web session under the display.
#include <gtest/gtest.h>

#include <fstream>

#include "app/lifecycle/Lifecycle.h"
#include "app/signkit/SignKitManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/gtk/WindowHost.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/web/WebHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/logging/LogRecorder.h"
#include "webbridge/session/Session.h"
#include "webbridge/views/SKWebView.h"
#include "webbridge/views/WKWebView.h"

using vitrane::app::SignKitManager;
namespace webbridge = vitrane::webbridge;

namespace {

// Web processes start slowly under the sanitizers on a loaded machine.
constexpr auto webDeadline = std::chrono::seconds(60);

std::string evaluated(platform::web::WebHost& host, const std::string& script)
{
    std::optional<platform::web::EvaluationResult> result;
    host.evaluateJavaScript(script, [&](const platform::web::EvaluationResult& r) { result = r; });
    testsupport::runMainLoopUntil([&] { return result.has_value(); }, webDeadline);
    return result ? result->json : std::string();
}

bool becomes(platform::web::WebHost& host, const std::string& expression, const std::string& expected)
{
    const auto end = std::chrono::steady_clock::now() + webDeadline;
    while (std::chrono::steady_clock::now() < end) {
        if (evaluated(host, expression) == expected)
            return true;
        testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << expression << " is " << evaluated(host, expression) << ", not " << expected;
    return false;
}

} // namespace

TEST(SignKitScreensaver, EachShowOfTheScreensaverReachesTheShownPage)
{
    testsupport::TempFolder folder{"signkit-screensaver"};
    std::filesystem::create_directories(folder.path() / "Demo.qvpkg" / "web" / "dist");
    std::ofstream(folder.path() / "Demo.qvpkg" / "web" / "dist" / "index.html")
        << "<!doctype html><html><body><script>window.received = [];"
           "window.SignKit = { trigger: function (m) { window.received.push(m.params.event); } };"
           "</script></body></html>";
    SignKitManager::Collaborators collaborators;
    collaborators.userDefaults = std::make_shared<platform::UserDefaults>("standard", folder.path() / "defaults");
    const auto manager = SignKitManager::make(collaborators);
    manager->startSession("file://" + (folder.path() / "Demo.qvpkg").string(), "en_US");

    auto& session = webbridge::Session::shared();
    const auto view = session.webView("/web", std::nullopt, std::nullopt, "WEB-1", false, true);
    ASSERT_TRUE(view);
    platform::gtk::WindowOptions options;
    options.size = platform::ui::Size{200, 200};
    auto window = platform::gtk::WindowHost::create(view->view().frame(200, 200), options);
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return view->wkWebView() != nullptr; }, webDeadline));
    auto& host = view->wkWebView()->host();
    ASSERT_TRUE(becomes(host, "Array.isArray(window.received)", "true"));

    // The session's web views close their page when the screensaver shows, so what reaches the
    // page is read from the web view's own report of the script it runs, forwarded to the log.
    testsupport::LogRecorder log;
    const auto triggered = [&log](const std::string& event) {
        std::size_t count = 0;
        for (const auto& line : log.messages())
            if (line.find("SignKit.trigger(") != std::string::npos && line.find(event) != std::string::npos)
                ++count;
        return count;
    };
    // A web view runs one message per update, so each show is let through before the next.
    for (std::size_t shown = 1; shown <= 2; ++shown) {
        platform::NotificationCenter::defaultCenter().post(
            std::string(vitrane::app::LifecycleNotificationName::screenSaverDidShow));
        EXPECT_TRUE(
            testsupport::runMainLoopUntil([&] { return triggered("didPresentScreensaver") >= shown; }, webDeadline));
    }
    platform::NotificationCenter::defaultCenter().post(
        std::string(vitrane::app::LifecycleNotificationName::screenSaverDidHide));
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return triggered("didDismissScreensaver") >= 1; }, webDeadline));
    testsupport::drainMainLoop();
    EXPECT_EQ(triggered("didPresentScreensaver"), 2u);
    EXPECT_EQ(triggered("didDismissScreensaver"), 1u);
    for (const auto& line : log.messages()) {
        if (line.find("SignKit.trigger(") != std::string::npos) {
            EXPECT_EQ(line.rfind("SignKit: ", 0), 0u) << line;
        }
    }

    manager->stopAndCleanup();
    session.releaseWebView(view.get());
    window.reset();
    testsupport::drainMainLoop();
}
