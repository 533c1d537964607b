#include <gtest/gtest.h>

#include <glib-object.h>
#include <gtk/gtk.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/WindowHost.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/web/WebHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "webbridge/messages/SKErrors.h"
#include "webbridge/session/BaseResourcePath.h"
#include "webbridge/session/SKSessionMessageDelegate.h"
#include "webbridge/session/Session.h"
#include "webbridge/session/tests/SessionTestSupport.h"
#include "webbridge/views/SKWebView.h"
#include "webbridge/views/WKWebView.h"

// A package's web content is served from its own folder and stays on it: it cannot name a folder
// outside the package, nor fetch the device's files, nor carry the kiosk's view off to another
// site, a second window or a menu of WebKit's own, nor let a frame of another origin talk to the
// application.

using namespace vitrane::webbridge;
using platform::web::EvaluationResult;
using testsupport::runMainLoopUntil;
namespace fs = std::filesystem;

namespace {

constexpr auto boundaryDeadline = std::chrono::seconds(60);
constexpr const char* boundarySecret = "the-device-shared-secret";

void writeBoundaryFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

EvaluationResult evaluatePage(platform::web::WebHost& host, const std::string& script)
{
    std::optional<EvaluationResult> result;
    host.evaluateJavaScript(script, [&](const EvaluationResult& r) { result = r; });
    runMainLoopUntil([&] { return result.has_value(); }, boundaryDeadline);
    return result.value_or(EvaluationResult{false, "", "no answer"});
}

bool waitForPageValue(platform::web::WebHost& host, const std::string& expression, const std::string& expected)
{
    const auto end = std::chrono::steady_clock::now() + boundaryDeadline;
    while (std::chrono::steady_clock::now() < end) {
        if (evaluatePage(host, expression).json == expected)
            return true;
        runMainLoopUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << expression << " is " << evaluatePage(host, expression).json << ", not " << expected;
    return false;
}

class BoundaryErrors final : public SKErrorDelegate {
public:
    void didReport(const ErrorObject& error) override { errors.push_back(error); }
    std::vector<ErrorObject> errors;
};

// A web server of another origin on 127.0.0.1: a page that would post to the bridge from a frame,
// and a page a link leads to. It notes every path it is asked for.
class OtherOrigin {
public:
    OtherOrigin()
    {
        server_.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                asked_.push_back(request.path);
            }
            response.set_content(R"(<!doctype html><html><body>elsewhere<script>
window.webkit.messageHandlers.SignKit.postMessage({action: "getDeviceInfo"});
</script></body></html>)",
                "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Bound already: connections wait in the backlog until it listens.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~OtherOrigin()
    {
        server_.stop();
        thread_.join();
    }
    std::string address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> asked() const
    {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> asked_;
};

// Counts the "context-menu" signals of every web view: WebKit asks whether to show its menu.
class ContextMenuRequests {
public:
    ContextMenuRequests()
    {
        signal_ = g_signal_lookup("context-menu", g_type_from_name("WebKitWebView"));
        if (signal_)
            hook_ = g_signal_add_emission_hook(signal_, 0, &ContextMenuRequests::heard, &count_, nullptr);
    }
    ~ContextMenuRequests()
    {
        if (hook_)
            g_signal_remove_emission_hook(signal_, hook_);
    }
    bool valid() const { return hook_ != 0; }
    int count() const { return count_.load(); }

private:
    static gboolean heard(GSignalInvocationHint*, guint, const GValue*, gpointer data)
    {
        ++*static_cast<std::atomic<int>*>(data);
        return TRUE;
    }
    guint signal_ = 0;
    gulong hook_ = 0;
    std::atomic<int> count_{0};
};

// Whether a popover (WebKit's context menu is one) is showing inside the widget.
bool showsPopover(GtkWidget* widget)
{
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        if ((GTK_IS_POPOVER(child) && gtk_widget_get_visible(child)) || showsPopover(child))
            return true;
    }
    return false;
}

// A device's persistent data as the program keeps it: the shared secret in the packages folder,
// and beside it the installed package, whose web site lies in "Websites/site".
class PackageBoundary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
        writeBoundaryFile(packages() / ".shared-secret.txt", std::string("\"") + boundarySecret + "\"");
        writeBoundaryFile(package() / "Websites" / "site" / "index.html", page());
        Session::shared().setErrorDelegate(errors);
        Session::shared().setMessageDelegate(delegate);
        Session::shared().setLogDelegate(log);
        start(package());
    }
    void TearDown() override
    {
        Session::shared().stopSession();
        for (const auto& view : Session::shared().webViews())
            Session::shared().releaseWebView(view.get());
        testsupport::drainMainLoop();
    }

    fs::path packages() const { return home.path() / "Documents" / "PLNPersistentData" / "packages"; }
    fs::path package() const { return packages() / "Pkg.qvpkg"; }

    void start(const fs::path& packageFolder)
    {
        Session::shared().startAndConfigureSession(SKConfiguration{
            .baseResourcePath = baseResourcePath(packageFolder),
            .preferredIndexFileDirectory = std::nullopt,
            .scriptName = "SignKit",
            .scheme = "signkit",
        });
    }

    // A page with two links at the top (one to a second window, one to another site) and a
    // plain block below them.
    std::string page(const std::string& away = "about:blank") const
    {
        return R"html(<!doctype html><html><body style="margin:0">
<a id="blank" href="other.html" target="_blank"
   style="position:absolute;left:0;top:0;width:100px;height:80px;display:block;background:rgb(255,0,0)">new</a>
<a id="away" href=")html"
            + away
            + R"html(" style="position:absolute;left:100px;top:0;width:100px;height:80px;display:block;background:rgb(0,255,0)">away</a>
<div style="position:absolute;left:0;top:100px;width:200px;height:100px;background:rgb(0,0,255)"></div>
<script>
window.received = [];
window.SignKit = { trigger: function (message) { window.received.push(message); } };
window.marker = "the package's page";
</script></body></html>)html";
    }

    std::shared_ptr<SKWebView> handOut(const std::string& rootDirectory)
    {
        return Session::shared().webView(rootDirectory, std::nullopt, std::nullopt, "WEB-1", false, true);
    }

    std::unique_ptr<platform::gtk::WindowHost> show(const std::shared_ptr<SKWebView>& view)
    {
        auto window = platform::gtk::WindowHost::create(
            view->view().frame(200, 200), platform::gtk::WindowOptions{.size = platform::ui::Size{200, 200}});
        EXPECT_TRUE(window);
        if (!window)
            return window;
        EXPECT_TRUE(testsupport::gtk::presentAndWait(*window));
        EXPECT_TRUE(runMainLoopUntil([&] { return view->wkWebView() != nullptr; }, boundaryDeadline));
        if (view->wkWebView())
            waitForPageValue(view->wkWebView()->host(), "window.marker", R"("the package's page")");
        return window;
    }

    std::size_t logged(const std::string& start) const
    {
        const auto lines = log->lines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
            [&](const sessiontest::RecordingLog::Line& line) { return line.message.starts_with(start); }));
    }

    testsupport::TempFolder home{"package-boundary"};
    std::shared_ptr<BoundaryErrors> errors = std::make_shared<BoundaryErrors>();
    std::shared_ptr<sessiontest::FakeMessageDelegate> delegate = std::make_shared<sessiontest::FakeMessageDelegate>();
    std::shared_ptr<sessiontest::RecordingLog> log = std::make_shared<sessiontest::RecordingLog>();
};

} // namespace

// A web node's base path is package content: whatever way it is spelt, a folder outside the
// package is refused before any page loads (the packages folder above would give a page the
// device's shared secret).
TEST_F(PackageBoundary, ARootDirectoryOutsideThePackageIsRefusedHoweverItIsSpelt)
{
    fs::create_directory_symlink(packages(), package() / "Websites" / "link");
    const std::vector<std::string> outside{
        "/Websites/%2e%2e/%2e%2e",
        "/Websites/%2E%2E/%2e%2e/%2e%2e",
        "Websites/..%2f..",
        "/Websites/%252e%252e/%252e%252e",
        "/Websites/site/../../..",
        packages().string(),
        "/Websites/link",
        "/Websites/site%00/../../..",
    };
    for (const auto& root : outside) {
        SCOPED_TRACE(root);
        errors->errors.clear();
        const auto webView = Session::shared().createWKWebView(foundation::UUID::random(), root, "", false, true);
        ASSERT_TRUE(webView);
        EXPECT_EQ(webView->loadCount(), 0u) << "a page was loaded from " << root;
        ASSERT_FALSE(errors->errors.empty());
        EXPECT_EQ(errors->errors.back(), errorObject(SKErrors::Loading::invalidRootDirectory()));
        const auto view = handOut(root);
        EXPECT_FALSE(view->viewModel()->baseURL.get());
        platform::ui::ViewHost headless(view->view(), {100, 100});
        EXPECT_EQ(headless.description().find("NativeHost"), std::string::npos);
    }
    // The package's own folder is the base, links resolved.
    const auto inside = handOut("/Websites/site");
    ASSERT_TRUE(inside->viewModel()->baseURL.get());
    EXPECT_EQ(*inside->viewModel()->baseURL.get(), fs::canonical(package() / "Websites" / "site"));
}

// What a page of the package may ask for through the scheme, in every spelling: nothing outside
// its folder answers, the shared secret least of all.
TEST_F(PackageBoundary, NoPageFetchesAFileOutsideItsPackage)
{
    writeBoundaryFile(package() / "Websites" / "site" / "index.html",
        page() + R"html(<script>
const attempts = ["/.shared-secret.txt", "../../../.shared-secret.txt", "%2e%2e/%2e%2e/%2e%2e/.shared-secret.txt",
    "/%2E%2E/%2E%2E/%2E%2E/.shared-secret.txt", "..%2f..%2f..%2f.shared-secret.txt",
    "/Websites/%252e%252e/.shared-secret.txt", "signkit:/%2e%2e/%2e%2e/%2e%2e/.shared-secret.txt",
    ")html" + baseResourcePath(packages() / ".shared-secret.txt")
            + R"html("];
Promise.all(attempts.map(p => fetch(p).then(r => r.text()).catch(() => "refused")))
    .then(results => { window.reads = results; });
</script>)html");
    const auto view = handOut("/Websites/site");
    const auto window = show(view);
    ASSERT_TRUE(window && view->wkWebView());
    auto& host = view->wkWebView()->host();
    ASSERT_TRUE(waitForPageValue(host, "Array.isArray(window.reads)", "true"));
    const std::string reads = evaluatePage(host, "JSON.stringify(window.reads)").json;
    EXPECT_EQ(reads.find(boundarySecret), std::string::npos) << reads;
    EXPECT_EQ(evaluatePage(host, "window.reads.every(r => r === 'refused')").json, "true") << reads;
}

// The folder's address escapes what a URL reserves, so a folder named with them reads back as
// itself and shows its page.
TEST_F(PackageBoundary, APackageFolderNamedWithPercentHashAndBlanksShowsItsPage)
{
    const fs::path odd = packages() / "Pkg %41 #1 ?x.qvpkg";
    writeBoundaryFile(odd / "Websites" / "site" / "index.html", page());
    EXPECT_EQ(resourceFolder(baseResourcePath(odd)), odd);
    Session::shared().stopSession();
    Session::shared().setErrorDelegate(errors);
    Session::shared().setMessageDelegate(delegate);
    Session::shared().setLogDelegate(log);
    start(odd);
    const auto view = handOut("/Websites/site");
    ASSERT_TRUE(view->viewModel()->baseURL.get())
        << (errors->errors.empty() ? "" : errors->errors.back().localizedDescription);
    EXPECT_EQ(*view->viewModel()->baseURL.get(), fs::canonical(odd / "Websites" / "site"));
    const auto window = show(view);
    ASSERT_TRUE(window && view->wkWebView());
    EXPECT_EQ(view->wkWebView()->host().uri(), "signkit:/index.html");
}

// A shopper or a script can neither open a second window nor follow a link to another site: the
// view stays on the package's page. A right click shows no menu of WebKit's own.
TEST_F(PackageBoundary, TheViewStaysOnThePackagesPageAndShowsNoMenu)
{
    const OtherOrigin elsewhere;
    writeBoundaryFile(package() / "Websites" / "site" / "index.html", page(elsewhere.address("/away.html")));
    writeBoundaryFile(package() / "Websites" / "site" / "other.html", "<p>another page of the package</p>");
    const auto view = handOut("/Websites/site");
    const auto window = show(view);
    ASSERT_TRUE(window && view->wkWebView());
    auto& host = view->wkWebView()->host();
    const std::string address = host.uri();
    ASSERT_EQ(address, "signkit:/index.html");

    evaluatePage(host, "window.open('" + elsewhere.address("/opened.html") + "'); window.open('other.html'); 0");
    testsupport::gtk::click(*window, {50, 40}); // target=_blank
    testsupport::gtk::click(*window, {150, 40}); // another site
    ASSERT_TRUE(runMainLoopUntil(
        [&] { return logged("New window refused: ") >= 3 && logged("Navigation refused: ") >= 1; }, boundaryDeadline))
        << logged("New window refused: ") << " " << logged("Navigation refused: ");
    EXPECT_EQ(logged("Navigation refused: " + elsewhere.address("/away.html")), 1u);
    testsupport::drainMainLoop();
    EXPECT_EQ(host.uri(), address);
    EXPECT_EQ(evaluatePage(host, "window.marker").json, R"("the package's page")");
    EXPECT_TRUE(elsewhere.asked().empty());

    const ContextMenuRequests menus;
    ASSERT_TRUE(menus.valid());
    testsupport::gtk::rightClick(*window, {100, 150});
    ASSERT_TRUE(runMainLoopUntil([&] { return menus.count() >= 1; }, boundaryDeadline));
    testsupport::drainMainLoop();
    EXPECT_FALSE(showsPopover(host.widget()));
    EXPECT_EQ(host.uri(), address);
}

// Only documents the package serves talk to the bridge: a frame of another origin, in the page or
// inside an inline frame of it, never loads, so its message never reaches the application.
TEST_F(PackageBoundary, AFrameOfAnotherOriginCannotReachTheBridge)
{
    const OtherOrigin elsewhere;
    writeBoundaryFile(package() / "Websites" / "site" / "index.html",
        page() + R"html(
<iframe id="direct" src=")html"
            + elsewhere.address("/evil.html") + R"html("></iframe>
<iframe id="inline" srcdoc="<iframe src=')html"
            + elsewhere.address("/nested.html") + R"html('></iframe>"></iframe>
<script>
window.webkit.messageHandlers.SignKit.postMessage({action: "getDeviceInfo"})
    .then(reply => { window.pageReply = String(reply); }, error => { window.pageReply = "failed: " + error; });
</script>)html");
    const auto view = handOut("/Websites/site");
    const auto window = show(view);
    ASSERT_TRUE(window && view->wkWebView());
    auto& host = view->wkWebView()->host();
    ASSERT_TRUE(runMainLoopUntil([&] { return logged("Navigation refused: ") >= 2; }, boundaryDeadline))
        << logged("Navigation refused: ");
    EXPECT_EQ(logged("Navigation refused: " + elsewhere.address("/evil.html")), 1u);
    EXPECT_EQ(logged("Navigation refused: " + elsewhere.address("/nested.html")), 1u);
    // The page itself is heard, once.
    ASSERT_TRUE(waitForPageValue(host, "typeof window.pageReply", R"("string")"));
    EXPECT_NE(evaluatePage(host, "window.pageReply").json.find("SERIAL-1"), std::string::npos);
    testsupport::drainMainLoop();
    EXPECT_TRUE(elsewhere.asked().empty());
    const auto calls = delegate->calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                  [](const auto& call) { return call.operation == "didReceiveMessageQueryDevice"; }),
        1);
}

// A message larger than the bridge takes is refused before it is read.
TEST_F(PackageBoundary, AnOversizedMessageIsRefused)
{
    const auto view = handOut("/Websites/site");
    const auto window = show(view);
    ASSERT_TRUE(window && view->wkWebView());
    auto& host = view->wkWebView()->host();
    evaluatePage(host, R"(window.webkit.messageHandlers.SignKit.postMessage({action: "trackAction",
        params: {action: "x".repeat(2 * 1024 * 1024)}}).then(() => { window.big = "answered"; },
        error => { window.big = error.message; }); 0)");
    EXPECT_TRUE(waitForPageValue(host, "window.big", R"("The message is too large.")"));
    EXPECT_TRUE(delegate->calls().empty());
}
