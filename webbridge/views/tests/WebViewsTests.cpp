#include <gtest/gtest.h>

#include <gst/gst.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/gtk/WindowHost.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/web/WebHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/media/VideoClips.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/web/WebEvents.h"
#include "webbridge/messages/SKErrors.h"
#include "webbridge/session/SKSessionMessageDelegate.h"
#include "webbridge/session/Session.h"
#include "webbridge/session/tests/SessionTestSupport.h"
#include "webbridge/views/BridgeWebSession.h"
#include "webbridge/views/SKWebView.h"
#include "webbridge/views/WKWebView.h"
#include "webbridge/views/WebViewLoggingMessageHandler.h"

using namespace vitrane::webbridge;
using platform::web::EvaluationResult;
using testsupport::runMainLoopUntil;
namespace ui = vitrane::ui;

namespace {

// Web processes start slowly under the sanitizers on a small machine.
constexpr auto pageDeadline = std::chrono::seconds(60);

void write(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

EvaluationResult evaluate(platform::web::WebHost& host, const std::string& script)
{
    std::optional<EvaluationResult> result;
    host.evaluateJavaScript(script, [&](const EvaluationResult& r) { result = r; });
    runMainLoopUntil([&] { return result.has_value(); }, pageDeadline);
    return result.value_or(EvaluationResult{false, "", "no answer"});
}

// Evaluates `expression` until it gives `expected` (as JSON text).
bool waitForValue(platform::web::WebHost& host, const std::string& expression, const std::string& expected)
{
    const auto end = std::chrono::steady_clock::now() + pageDeadline;
    while (std::chrono::steady_clock::now() < end) {
        if (evaluate(host, expression).json == expected)
            return true;
        runMainLoopUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << expression << " is " << evaluate(host, expression).json << ", not " << expected;
    return false;
}

class CollectingErrors final : public SKErrorDelegate {
public:
    void didReport(const ErrorObject& error) override { errors.push_back(error); }
    std::vector<ErrorObject> errors;
};

// The page every test shows: blue, keeping what the application triggers in it.
const char* const pageHtml = R"html(<!doctype html><html><body style="margin:0;background:rgb(0,128,255)">
<script>
window.received = [];
window.SignKit = { trigger: function (message) { window.received.push(message); } };
</script></body></html>)html";

class WebViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A display of the process's own: a window of a test running beside this one that takes
        // the focus would send the pages an activity of its own.
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
        write(folder.path() / "web" / "dist" / "index.html", pageHtml);
        Session::shared().setErrorDelegate(errors);
        Session::shared().setMessageDelegate(delegate);
        Session::shared().setLogDelegate(log);
        start();
    }
    void TearDown() override
    {
        Session::shared().stopSession();
        for (const auto& view : Session::shared().webViews())
            Session::shared().releaseWebView(view.get());
        testsupport::drainMainLoop();
    }
    void start(std::optional<std::string> preferred = std::nullopt, std::string base = {})
    {
        Session::shared().startAndConfigureSession(SKConfiguration{
            .baseResourcePath = base.empty() ? "file://" + folder.path().string() : base,
            .preferredIndexFileDirectory = std::move(preferred),
            .scriptName = "SignKit",
            .scheme = "signkit",
        });
    }
    std::shared_ptr<SKWebView> handOut(
        std::optional<foundation::UUID> preload = std::nullopt, std::optional<std::string> route = std::nullopt)
    {
        return Session::shared().webView("/web", std::move(route), preload, "WEB-1", false, true);
    }
    // Shows the web view in a window and waits for its page, and for the page to hear the window's
    // activation (told while it loaded); the page's list then starts empty again.
    std::unique_ptr<platform::gtk::WindowHost> show(const std::shared_ptr<SKWebView>& view)
    {
        auto window = platform::gtk::WindowHost::create(
            view->view().frame(200, 200), platform::gtk::WindowOptions{.size = platform::ui::Size{200, 200}});
        EXPECT_TRUE(window);
        if (!window)
            return window;
        EXPECT_TRUE(testsupport::gtk::presentAndWait(*window));
        EXPECT_TRUE(runMainLoopUntil([&] { return view->wkWebView() != nullptr; }, pageDeadline));
        if (view->wkWebView()) {
            auto& host = view->wkWebView()->host();
            waitForValue(host, "Array.isArray(window.received)", "true");
            waitForValue(host, "window.received.some(m => m.params.event === 'applicationDidBecomeActive')", "true");
            evaluate(host, "window.received = []");
        }

        return window;
    }
    static std::vector<std::string> receivedEvents(platform::web::WebHost& host)
    {
        const auto text = evaluate(host, "JSON.stringify(window.received.map(m => m.params.event))").json;
        std::vector<std::string> events;
        // A JSON text of a JSON text: strip the outer quoting the simple way.
        std::string inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : "";
        std::string::size_type at = 0;
        while ((at = inner.find("\\\"", at)) != std::string::npos) {
            const auto end = inner.find("\\\"", at + 2);
            if (end == std::string::npos)
                break;
            events.push_back(inner.substr(at + 2, end - at - 2));
            at = end + 2;
        }
        return events;
    }

    testsupport::TempFolder folder{"web-views"};
    std::shared_ptr<CollectingErrors> errors = std::make_shared<CollectingErrors>();
    std::shared_ptr<sessiontest::FakeMessageDelegate> delegate = std::make_shared<sessiontest::FakeMessageDelegate>();
    std::shared_ptr<sessiontest::RecordingLog> log = std::make_shared<sessiontest::RecordingLog>();
};

} // namespace

TEST_F(WebViews, APackagePageShowsThroughTheSchemeTalksToTheApplicationAndHearsItsEvents)
{
    write(folder.path() / "web" / "dist" / "index.html", std::string(pageHtml) + R"html(<script>
window.webkit.messageHandlers.SignKit.postMessage({action: "getDeviceInfo"})
    .then(reply => { document.title = "device:" + reply; }, error => { document.title = "failed:" + error; });
</script>)html");
    const auto view = handOut();
    ASSERT_TRUE(view);
    const auto window = show(view);
    ASSERT_TRUE(window);
    auto& host = view->wkWebView()->host();
    EXPECT_EQ(host.uri(), "signkit:/dist/index.html");
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(
        *window,
        [](const platform::ui::Bitmap& shot) {
            return testsupport::ui::sameColor(shot.pixel(100, 100), platform::ui::Color::rgb(0, 128 / 255.0, 1), 0.03);
        },
        pageDeadline));
    ASSERT_TRUE(runMainLoopUntil(
        [&] { return evaluate(host, "document.title").json.rfind("\"device:", 0) == 0; }, pageDeadline))
        << evaluate(host, "document.title").json;
    EXPECT_NE(evaluate(host, "document.title").json.find("SERIAL-1"), std::string::npos)
        << evaluate(host, "document.title").json;

    const ui::LifecycleEvent event(ui::LifecycleEventModel{"viewDidAppear", std::nullopt});
    Session::shared().sendMessage(*serializedData(event), SessionMessageOption::allWebViews());
    EXPECT_TRUE(waitForValue(host, "window.received.length", "1"));
    EXPECT_EQ(receivedEvents(host), std::vector<std::string>{"viewDidAppear"});
}

// A package page whose web process ends (here ended by the test, as a crash would) shows the error
// page in its web view while the program goes on; loading the view again brings the package's page
// back, in a new process.
TEST_F(WebViews, APageWhoseProcessEndsShowsTheErrorPageUntilItIsLoadedAgain)
{
    const auto view = handOut();
    ASSERT_TRUE(view);
    const auto window = show(view);
    ASSERT_TRUE(window);
    auto& host = view->wkWebView()->host();
    const auto shows = [&](platform::ui::Color color) {
        return testsupport::gtk::waitForScreenshot(
            *window,
            [&](const platform::ui::Bitmap& shot) {
                return testsupport::ui::sameColor(shot.pixel(100, 100), color, 0.03);
            },
            pageDeadline);
    };
    const auto blue = platform::ui::Color::rgb(0, 128 / 255.0, 1);
    ASSERT_TRUE(shows(blue));

    webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(host.widget()));
    EXPECT_TRUE(waitForValue(host, "document.body.textContent", R"("The page's process ended.")"));
    EXPECT_EQ(host.uri(), "signkit:/dist/index.html");
    EXPECT_TRUE(shows(platform::ui::Color::white())) << window->screenshot().pixel(100, 100).description();

    view->reload();
    EXPECT_TRUE(waitForValue(host, "Array.isArray(window.received)", "true"));
    EXPECT_TRUE(shows(blue)) << window->screenshot().pixel(100, 100).description();
    EXPECT_EQ(host.uri(), "signkit:/dist/index.html");
}

TEST_F(WebViews, OneIdentifierBuildsOneWebViewAndATakenOverPageIsNotLoadedAgain)
{
    const auto identifier = foundation::UUID::random();
    auto& session = Session::shared();
    const auto first = session.createWKWebView(identifier, "/web", "home", false, true);
    ASSERT_TRUE(first);
    const auto again = session.createWKWebView(identifier, "/web", "home", false, true);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->loadCount(), 1u);
    EXPECT_EQ(first->host().uri(), "signkit:/dist/index.html#/home");

    // A view taking the preloaded page leaves it as it is.
    const auto taking = handOut(identifier);
    EXPECT_EQ(taking->wkWebView(), first);
    EXPECT_TRUE(taking->viewModel()->action.get().isNone());
    const auto window = show(taking);
    testsupport::drainMainLoop();
    EXPECT_EQ(first->loadCount(), 1u);

    session.removePreloadedWebView(identifier);
    const auto rebuilt = session.createWKWebView(identifier, "/web", "", false, true);
    EXPECT_NE(rebuilt, first);
    EXPECT_EQ(rebuilt->loadCount(), 1u);

    // Without an identifier the web view comes at first display and loads then.
    const auto plain = handOut();
    EXPECT_FALSE(plain->wkWebView());
    const auto shown = show(plain);
    ASSERT_TRUE(plain->wkWebView());
    EXPECT_EQ(plain->wkWebView()->loadCount(), 1u);
}

TEST_F(WebViews, RoutesBecomeFragmentsAndThePreferredIndexWins)
{
    struct Case {
        const char* route;
        const char* address;
    };
    for (const auto& c : {Case{"a", "signkit:/dist/index.html#/a"}, Case{"/a", "signkit:/dist/index.html#/a"},
             Case{"", "signkit:/dist/index.html"}}) {
        const auto webView = Session::shared().createWKWebView(foundation::UUID::random(), "web", c.route, false, true);
        ASSERT_TRUE(webView);
        EXPECT_EQ(webView->host().uri(), c.address) << c.route;
    }

    write(folder.path() / "web" / "index.html", pageHtml);
    write(folder.path() / "web" / "preferred" / "index.html", pageHtml);
    std::filesystem::create_directories(folder.path() / "web" / "empty");
    Session::shared().stopSession();
    start("preferred");
    EXPECT_EQ(Session::shared().retrieveIndexFileURL(folder.path() / "web"), "preferred/index.html");
    Session::shared().stopSession();
    start("empty");
    const auto fallback = Session::shared().retrieveIndexFileURL(folder.path() / "web");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->filename(), "index.html");
    EXPECT_NE(fallback->generic_string().rfind("empty", 0), 0u);
    std::filesystem::remove_all(folder.path() / "web");
    std::filesystem::create_directories(folder.path() / "web");
    EXPECT_FALSE(Session::shared().retrieveIndexFileURL(folder.path() / "web"));
}

// Two messages sent before the next update both reach the page, in order: the one order a view
// carries out at a time does not lose a message.
TEST_F(WebViews, EveryMessageReachesThePageInOrderAndSoDoesEachActivity)
{
    const auto view = handOut();
    const auto window = show(view);
    ASSERT_TRUE(window);
    auto& host = view->wkWebView()->host();

    const auto message = [](const char* text) {
        return *serializedData(ui::LifecycleEvent(ui::LifecycleEventModel{text, std::nullopt}));
    };
    view->sendMessage(message("first"));
    view->sendMessage(message("second"));
    // A message arriving before a pending load leaves the load in place.
    const auto fresh = handOut();
    fresh->sendMessage(message("too early"));
    EXPECT_TRUE(std::holds_alternative<WebViewAction::Load>(fresh->viewModel()->action.get().value));
    testsupport::drainMainLoop();
    EXPECT_TRUE(waitForValue(host, "window.received.length", "2"));
    EXPECT_EQ(receivedEvents(host), (std::vector<std::string>{"first", "second"}));

    using N = platform::ApplicationNotification;
    for (const auto name :
        {N::willResignActive, N::didResignActive, N::didBecomeActive, N::willBecomeActive, N::willTerminate}) {
        platform::NotificationCenter::defaultCenter().post(std::string(name));
        testsupport::drainMainLoop();
        runMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(waitForValue(host, "window.received.length", "7"));
    EXPECT_EQ(receivedEvents(host),
        (std::vector<std::string>{"first", "second", "applicationWillResignActive", "applicationDidEnterBackground",
            "applicationDidBecomeActive", "applicationWillEnterForeground", "applicationWillTerminate"}));
}

// What the application tells a page while it loads reaches the page once its document is whole,
// wherever the page defines its bridge: in its head or at the end of its body, a message sent
// before the load was ordered and one sent while the page loads both reach it, in order.
TEST_F(WebViews, APageHearsWhatItWasToldWhileItLoadedWhereverItDefinesItsBridge)
{
    const std::string bridge = "<script>window.received = []; window.SignKit = { trigger: function (message) { "
                               "window.received.push(message); } };</script>";
    // A long body, still to be parsed when the page is told the second message.
    const std::string text = "<p>" + std::string(200000, 'x') + "</p>";
    const auto message = [](const char* event) {
        return *serializedData(ui::LifecycleEvent(ui::LifecycleEventModel{event, std::nullopt}));
    };
    struct Case {
        const char* where;
        std::string html;
    };
    for (const auto& c :
        {Case{"head", "<!doctype html><html><head>" + bridge + "</head><body>" + text + "</body></html>"},
            Case{"end of body", "<!doctype html><html><body>" + text + bridge + "</body></html>"}}) {
        SCOPED_TRACE(c.where);
        errors->errors.clear();
        write(folder.path() / "web" / "dist" / "index.html", c.html);
        const auto view = handOut();
        ASSERT_TRUE(view);
        view->sendMessage(message("before the load"));
        const auto window = platform::gtk::WindowHost::create(
            view->view().frame(200, 200), platform::gtk::WindowOptions{.size = platform::ui::Size{200, 200}});
        ASSERT_TRUE(window);
        ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
        ASSERT_TRUE(
            runMainLoopUntil([&] { return view->wkWebView() && view->wkWebView()->loadCount() == 1; }, pageDeadline));
        view->sendMessage(message("while loading"));
        auto& host = view->wkWebView()->host();
        // The window's own activity aside, which the page hears too.
        EXPECT_TRUE(
            waitForValue(host, "window.received.filter(m => !m.params.event.startsWith('application')).length", "2"));
        auto heard = receivedEvents(host);
        std::erase_if(heard, [](const std::string& event) { return event.starts_with("application"); });
        EXPECT_EQ(heard, (std::vector<std::string>{"before the load", "while loading"}));
        // No evaluation found the page without its bridge.
        EXPECT_EQ(errors->errors.size(), 0u);
    }
}

TEST(WebViewLogging, LevelWordsAreMatchedExactly)
{
    auto log = std::make_shared<sessiontest::RecordingLog>();
    Session::shared().setLogDelegate(log);
    struct Case {
        const char* body;
        std::optional<sessiontest::RecordingLog::Line> line;
    };
    using L = Logger::Level;
    const std::vector<Case> cases{
        {R"("WARN: x")", sessiontest::RecordingLog::Line{L::warning, "x"}},
        {R"("warn: x")", std::nullopt},
        {R"("no level word")", std::nullopt},
        {R"("ERROR:x")", sessiontest::RecordingLog::Line{L::error, "ERROR:x"}},
        {R"("LOG: a: b")", sessiontest::RecordingLog::Line{L::info, "a: b"}},
        {R"("TRACE: t")", sessiontest::RecordingLog::Line{L::trace, "t"}},
    };
    for (const auto& c : cases) {
        const auto before = log->lines().size();
        WebViewLoggingMessageHandler::didReceive("SKErrorHandler", c.body);
        WebViewLoggingMessageHandler::didReceive("other", c.body);
        const auto lines = log->lines();
        if (c.line) {
            ASSERT_EQ(lines.size(), before + 1) << c.body;
            EXPECT_EQ(lines.back(), *c.line) << c.body;
        } else {
            EXPECT_EQ(lines.size(), before) << c.body;
        }
    }
    Session::shared().setLogDelegate(nullptr);
}

TEST_F(WebViews, TheScreensaverClosesASelfBuiltPageNotTheSessions)
{
    const auto identifier = foundation::UUID::random();
    const auto preloaded = handOut(identifier);
    const auto own = handOut();
    const auto windowA = show(preloaded);
    const auto windowB = show(own);
    ASSERT_TRUE(preloaded->wkWebView() && own->wkWebView());
    // Posted from another thread; the close happens on the main thread.
    std::thread([] { platform::NotificationCenter::defaultCenter().post("QVA.screenSaverDidShow"); }).join();
    testsupport::drainMainLoop();
    EXPECT_TRUE(own->wkWebView()->isClosed());
    EXPECT_FALSE(preloaded->wkWebView()->isClosed());
}

// What the rest of the program reaches through the session's interface: web views built ahead of
// time, handed out, and told the application's messages by identifier.
TEST_F(WebViews, TheSessionInterfaceBuildsHandsOutAndMessagesWebViews)
{
    SKSession& bridge = Session::shared();
    const auto chosen = foundation::UUID::random();
    const auto other = foundation::UUID::random();
    const auto built = bridge.createWKWebView(chosen, "/web", "", false, true);
    ASSERT_TRUE(built);
    ASSERT_TRUE(bridge.createWKWebView(other, "/web", "", false, true));
    const auto chosenView = bridge.webView("/web", std::nullopt, chosen, "CHOSEN", false, true);
    const auto otherView = bridge.webView("/web", std::nullopt, other, "OTHER", false, true);
    ASSERT_TRUE(chosenView && otherView);
    EXPECT_EQ(chosenView->wkWebView(), built);
    // The pages built ahead of time take messages before they are shown (and, in no window, hear
    // of no window's activity).
    ASSERT_TRUE(otherView->wkWebView());
    ASSERT_TRUE(waitForValue(built->host(), "Array.isArray(window.received)", "true"));
    ASSERT_TRUE(waitForValue(otherView->wkWebView()->host(), "Array.isArray(window.received)", "true"));

    const auto heard = [](const char* event) {
        return "window.received.some(m => m.params.event === '" + std::string(event) + "')";
    };
    bridge.sendMessage(*serializedData(ui::LifecycleEvent(ui::LifecycleEventModel{"to one", std::nullopt})),
        SessionMessageOption::webView(chosen));
    EXPECT_TRUE(waitForValue(chosenView->wkWebView()->host(), heard("to one"), "true"));

    bridge.sendMessage(*serializedData(ui::LifecycleEvent(ui::LifecycleEventModel{"to all", std::nullopt})),
        SessionMessageOption::allWebViews());
    EXPECT_TRUE(waitForValue(otherView->wkWebView()->host(), heard("to all"), "true"));
    EXPECT_TRUE(waitForValue(chosenView->wkWebView()->host(), heard("to all"), "true"));
    EXPECT_EQ(receivedEvents(otherView->wkWebView()->host()), std::vector<std::string>{"to all"});
    EXPECT_EQ(receivedEvents(built->host()), (std::vector<std::string>{"to one", "to all"}));
}

// The two lines about closing pages for the screensaver reach the logging delegate whatever level
// it asks for; the others keep to its level.
TEST_F(WebViews, TheScreensaverLinesReachTheLogWhateverItsLevel)
{
    const auto quiet = std::make_shared<sessiontest::RecordingLog>(Logger::Level::error);
    Session::shared().setLogDelegate(quiet);
    const auto own = handOut();
    const auto window = show(own);
    ASSERT_TRUE(own->wkWebView());
    platform::NotificationCenter::defaultCenter().post("QVA.screenSaverDidShow");
    testsupport::drainMainLoop();
    EXPECT_TRUE(own->wkWebView()->isClosed());
    const std::vector<sessiontest::RecordingLog::Line> expected{
        {Logger::Level::info, "Listening for Screensaver to close WKWebView via SPI"},
        {Logger::Level::warning, "Closing WKWebView via SPI"},
    };
    // The coordinator's scripts for the page (the window's activity) are told whatever the level too.
    auto lines = quiet->lines();
    std::erase_if(lines, [](const auto& line) { return line.message.starts_with("Evaluating JavaScript:"); });
    EXPECT_EQ(lines, expected);

    // A view tells whether it was given a web view each time it is drawn.
    Session::shared().setLogDelegate(log);
    const auto has = [&](const std::string& message) {
        const auto lines = log->lines();
        return std::find(lines.begin(), lines.end(), sessiontest::RecordingLog::Line{Logger::Level::debug, message})
            != lines.end();
    };
    const auto fresh = handOut();
    const auto freshWindow = show(fresh);
    EXPECT_TRUE(has("WebView.init wkWebView=false"));
    EXPECT_FALSE(has("WebView.init wkWebView=true"));
    const auto preloaded = handOut(foundation::UUID::random());
    const auto preloadedWindow = show(preloaded);
    EXPECT_TRUE(has("WebView.init wkWebView=true"));
}

TEST_F(WebViews, AFolderThatFormsNoAddressTellsTheErrorDelegateAndShowsNothing)
{
    Session::shared().stopSession();
    Session::shared().setErrorDelegate(errors);
    start(std::nullopt, "not a url");
    const auto view = handOut();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->viewModel()->baseURL.get());
    ASSERT_FALSE(errors->errors.empty());
    EXPECT_EQ(errors->errors.back(), errorObject(SKErrors::Loading::invalidURL("not a url/web")));
    platform::ui::ViewHost headless(view->view(), {100, 100});
    EXPECT_EQ(headless.description().find("NativeHost"), std::string::npos);

    // A folder leaving the package is refused the same way.
    Session::shared().stopSession();
    Session::shared().setErrorDelegate(errors);
    start();
    const auto outside = Session::shared().webView("/../elsewhere", std::nullopt, std::nullopt, "W", false, true);
    EXPECT_FALSE(outside->viewModel()->baseURL.get());
    EXPECT_EQ(errors->errors.back(), errorObject(SKErrors::Loading::invalidRootDirectory()));
}

TEST_F(WebViews, HandedOutWebViewsStayUntilReleased)
{
    BridgeWebSession bridge(Session::shared());
    ui::WebViewRequest request;
    request.directory = "/web";
    request.webViewIdentifier = "NODE";
    const auto first = bridge.webView(request);
    const auto second = bridge.webView(request);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Session::shared().webViews().size(), 2u);
    bridge.releaseWebView(first);
    ASSERT_EQ(Session::shared().webViews().size(), 1u);
    EXPECT_EQ(Session::shared().webViews().front(), BridgeWebSession::skWebView(*second));

    // One presenter per identifier: the later takes over, and cancelling the earlier leaves it.
    std::vector<std::string> heard;
    auto early = bridge.registerNativeViewPresenter(
        "NODE", [&](const std::string& tag, bool) { heard.push_back("early " + tag); });
    auto late = bridge.registerNativeViewPresenter(
        "NODE", [&](const std::string& tag, bool) { heard.push_back("late " + tag); });
    early.cancel();
    ASSERT_TRUE(bridge.presenter("NODE"));
    bridge.presenter("NODE")("t", true);
    EXPECT_EQ(heard, std::vector<std::string>{"late t"});
    late.cancel();
    EXPECT_FALSE(bridge.presenter("NODE"));

    bridge.setSharedStoreValue("k", "v");
    EXPECT_EQ(bridge.sharedStoreValue("k"), "v");

    Session::shared().stopSession();
    EXPECT_FALSE(bridge.webView(request)) << "an inactive session hands out nothing";
}

// The media player reads no custom scheme: a package's clip plays through the loopback relay,
// which the scheme's own handler answers, and seeks with its byte ranges.
TEST_F(WebViews, APackageVideoPlaysAndSeeksThroughTheBridge)
{
    gst_init(nullptr, nullptr);
    for (const char* element : {"vp8enc", "webmmux"}) {
        if (GstElementFactory* factory = gst_element_factory_find(element))
            gst_object_unref(factory);
        else
            GTEST_SKIP() << "no " << element << " to make the clip with on this machine";
    }
    testsupport::media::encodeVideo(folder.path() / "web" / "dist", "clip", 3.0, "red");
    write(folder.path() / "web" / "dist" / "index.html", std::string(pageHtml) + R"html(
<video id="clip" src="clip.webm" muted autoplay width="160" height="120"></video>
<script>
window.clip = document.getElementById("clip");
window.seeks = 0;
clip.addEventListener("seeked", () => { window.seeks += 1; });
</script>)html");
    const auto view = handOut();
    const auto window = show(view);
    ASSERT_TRUE(window);
    auto& host = view->wkWebView()->host();
    if (evaluate(host, R"(clip.canPlayType('video/webm; codecs="vp8"'))").json == "\"\"")
        GTEST_SKIP() << "no VP8 decoder for web pages on this machine";

    EXPECT_TRUE(waitForValue(host, "clip.error === null && clip.readyState >= 2 && !clip.paused", "true"))
        << evaluate(host, "clip.error && clip.error.code").json;
    EXPECT_EQ(evaluate(host, "clip.currentSrc.startsWith('http://127.0.0.1:')").json, "true")
        << evaluate(host, "clip.currentSrc").json;
    EXPECT_TRUE(
        waitForValue(host, "clip.duration > 2.9 && clip.seekable.length === 1 && clip.seekable.end(0) > 2.9", "true"));
    evaluate(host, "clip.pause(); clip.currentTime = 2.5");
    EXPECT_TRUE(waitForValue(
        host, "window.seeks === 1 && clip.readyState >= 2 && Math.abs(clip.currentTime - 2.5) < 0.1", "true"))
        << evaluate(host, "clip.currentTime").json;
    EXPECT_EQ(evaluate(host, "clip.error === null").json, "true");
}
