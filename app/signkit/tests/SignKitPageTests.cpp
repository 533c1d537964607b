// A page shown by the shared web session under the display posts real messages to the manager:
// its page launches (with the dismissals of the shown page sent back to it) and its own reset.
#include <gtest/gtest.h>

#include <fstream>

#include "app/document/Document.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "app/shell/SignKitDisplay.h"
#include "app/signkit/SignKitManager.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "content/pages/Page.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/gtk/WindowHost.h"
#include "platform/web/WebHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "viewengine/page/CompositeSettings.h"
#include "webbridge/session/Session.h"
#include "webbridge/views/SKWebView.h"
#include "webbridge/views/WKWebView.h"

using namespace vitrane::app;
namespace ui = vitrane::ui;
namespace webbridge = vitrane::webbridge;
namespace fs = std::filesystem;

namespace {

constexpr auto pageDeadline = std::chrono::seconds(60);
const std::string pageView = "0C7A1E52-3B8D-4F60-A1B2-C3D4E5F60718";

std::string pageEvaluated(platform::web::WebHost& host, const std::string& script)
{
    std::optional<platform::web::EvaluationResult> result;
    host.evaluateJavaScript(script, [&](const platform::web::EvaluationResult& r) { result = r; });
    testsupport::runMainLoopUntil([&] { return result.has_value(); }, pageDeadline);
    return result ? result->json : std::string();
}

bool pageBecomes(platform::web::WebHost& host, const std::string& expression, const std::string& expected)
{
    const auto end = std::chrono::steady_clock::now() + pageDeadline;
    while (std::chrono::steady_clock::now() < end) {
        if (pageEvaluated(host, expression) == expected)
            return true;
        testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << expression << " is " << pageEvaluated(host, expression) << ", not " << expected;
    return false;
}

class Screen final : public SignKitDisplay {
public:
    std::shared_ptr<Document> currentDocument() override { return document; }
    std::shared_ptr<DocumentViewDisplayModel> documentViewDisplayModel() override { return model; }
    void resetContent(std::function<void()> completion) override { completion(); }
    ui::NativeViewPresenter presenter(const std::string& webViewIdentifier) override
    {
        return webViewIdentifier == pageView ? presenterOfPage : ui::NativeViewPresenter();
    }

    std::shared_ptr<Document> document;
    std::shared_ptr<DocumentViewDisplayModel> model;
    ui::NativeViewPresenter presenterOfPage;
};

// Posts the message from the page; its reply (or error) becomes window.replies[tag].
std::string posting(const std::string& tag, const std::string& message)
{
    return "window.webkit.messageHandlers.SignKit.postMessage(" + message + ").then(r => { window.replies['" + tag
        + "'] = 'ok:' + r; }, e => { window.replies['" + tag + "'] = 'error:' + e; }); true";
}

} // namespace

TEST(SignKitPage, APagesLaunchesAreFollowedByItsDismissalsAndItsOwnResetNamesItself)
{
    testsupport::TempFolder folder{"signkit-page"};
    const auto web = folder.path() / "Demo.qvpkg" / "web" / "dist";
    fs::create_directories(web);
    std::ofstream(web / "index.html")
        << "<!doctype html><html><body><script>window.received = []; window.replies = {};"
           "window.SignKit = { trigger: function (m) { window.received.push(m.action + ':' + m.params.pageName); } };"
           "</script></body></html>";

    const auto examples = folder.path() / "Example.qvpkg";
    fs::copy(VITRANE_EXAMPLE_PACKAGE, examples, fs::copy_options::recursive);
    const vitrane::core::PackageArchiveReader reader;
    const auto opened = Document::open(reader, examples, {});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return opened.isCompleted(); }, pageDeadline));
    const auto document = *opened.peek();
    ASSERT_TRUE(document);
    const auto landing = document->package()->page(document->package()->settings()->landingPage());
    ASSERT_TRUE(landing);
    const auto lifecycle = Lifecycle::make({});
    const auto firstPage = ui::CompositeSettings::make();
    const auto secondPage = ui::CompositeSettings::make();

    const auto screen = std::make_shared<Screen>();
    std::vector<std::string> presented;
    screen->presenterOfPage = [&](const std::string& name, bool present) {
        presented.push_back(name + (present ? " presented" : " dismissed"));
    };
    screen->model
        = std::make_shared<DocumentViewDisplayModel>(document, landing->decodedViewData(), firstPage, lifecycle);
    SignKitManager::Collaborators collaborators;
    collaborators.userDefaults = std::make_shared<platform::UserDefaults>("standard", folder.path() / "defaults");
    collaborators.display = screen;
    const auto manager = SignKitManager::make(collaborators);
    manager->startSession("file://" + (folder.path() / "Demo.qvpkg").string(), "en_US");

    auto& session = webbridge::Session::shared();
    const auto view = session.webView("/web", std::nullopt, std::nullopt, pageView, false, true);
    ASSERT_TRUE(view);
    auto window = platform::gtk::WindowHost::create(
        view->view().frame(200, 200), platform::gtk::WindowOptions{.size = platform::ui::Size{200, 200}});
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return view->wkWebView() != nullptr; }, pageDeadline));
    auto& host = view->wkWebView()->host();
    ASSERT_TRUE(pageBecomes(host, "Array.isArray(window.received)", "true"));

    pageEvaluated(host, posting("first", R"({action: "openPage", params: {pageName: "Details", present: true}})"));
    ASSERT_TRUE(pageBecomes(host, "window.replies.first", "\"ok:{\\\"success\\\":true}\""));
    screen->model
        = std::make_shared<DocumentViewDisplayModel>(document, landing->decodedViewData(), secondPage, lifecycle);
    pageEvaluated(host, posting("second", R"({action: "openPage", params: {pageName: "Specs", present: true}})"));
    ASSERT_TRUE(pageBecomes(host, "window.replies.second", "\"ok:{\\\"success\\\":true}\""));
    testsupport::runMainLoopUntil([&] { return presented.size() == 2; }, pageDeadline);
    EXPECT_EQ(presented, (std::vector<std::string>{"Details presented", "Specs presented"}));

    // Only the page shown at the last launch is followed. The page also hears the application
    // becoming active or not as the test window gains or loses the focus: those are not looked at.
    firstPage->viewDismissalPublisher.send("Details");
    secondPage->viewDismissalPublisher.send("Specs");
    EXPECT_TRUE(pageBecomes(host,
        "JSON.stringify(window.received.filter(m => !m.startsWith('lifecycleEvent:')))",
        "\"[\\\"didDismissPage:Specs\\\"]\""));

    // The page's own reset names the page's web view although its parameters do not: with no
    // document open the reset fails for want of a package, not for want of an identifier.
    screen->document = nullptr;
    pageEvaluated(host, posting("reset", R"({action: "resetContent", params: {content: "self"}})"));
    EXPECT_TRUE(testsupport::runMainLoopUntil(
        [&] { return pageEvaluated(host, "window.replies.reset || ''") != "\"\""; }, pageDeadline));
    const auto reset = pageEvaluated(host, "window.replies.reset");
    EXPECT_NE(reset.find("error:"), std::string::npos) << reset;
    EXPECT_NE(reset.find("1001"), std::string::npos) << reset;
    EXPECT_NE(reset.find("Package not found."), std::string::npos) << reset;

    manager->stopAndCleanup();
    session.releaseWebView(view.get());
    window.reset();
    document->close();
    testsupport::drainMainLoop();
}
