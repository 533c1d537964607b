#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/defaults/UserDefaults.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/web/WebHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/WebViewInfo.h"
#include "viewengine/web/WebSession.h"
#include "viewengine/web/tests/WebTestSession.h"

using namespace vitrane::ui;
using platform::web::EvaluationResult;
using platform::web::WebHost;
using testsupport::runMainLoopUntil;

namespace {

// Web processes start slowly under the sanitizers on a busy machine.
constexpr auto pageDeadline = std::chrono::seconds(90);

// A web view of the session on a real web page: it loads the route inside the folder and hands
// messages to the page's script as the bridge does, holding back those sent before the page is
// there.
class PageWebView final : public SessionWebView {
public:
    explicit PageWebView(const WebViewRequest& request)
        : host_(WebHost::create(options(request)))
    {
        if (!host_)
            return;
        host_->setLoadHandler([this](const platform::web::LoadEvent& event) {
            if (event.kind != platform::web::LoadEvent::Kind::finished)
                return;
            loaded_ = true;
            for (const auto& message : waiting_)
                deliver(message);
            waiting_.clear();
        });
        host_->loadFile(request.directory / request.route, request.directory);
    }

    platform::ui::View view() override { return host_->view(); }
    void sendMessage(const std::string& json) override
    {
        if (loaded_)
            deliver(json);
        else
            waiting_.push_back(json);
    }

    WebHost* host() const { return host_.get(); }

private:
    static platform::web::WebHostOptions options(const WebViewRequest& request)
    {
        platform::web::WebHostOptions options;
        options.inspectable = request.isInspectable;
        options.showsScrollIndicators = request.showsScrollIndicators;
        return options;
    }

    void deliver(const std::string& json)
    {
        host_->evaluateJavaScript("bridge.trigger(" + json + ")", [](const EvaluationResult&) {});
    }

    std::shared_ptr<WebHost> host_;
    bool loaded_ = false;
    std::vector<std::string> waiting_;
};

class FolderProvider final : public testsupport::FixedContentProvider {
public:
    explicit FolderProvider(std::filesystem::path folder)
        : folder_(std::move(folder))
    {
    }
    std::string webContentPath(const ViewData&, std::string_view) const override { return folder_.string(); }

private:
    std::filesystem::path folder_;
};

// What the page's script was given so far: the event or else the action of each message.
std::string received(WebHost& host)
{
    std::optional<EvaluationResult> result;
    host.evaluateJavaScript("bridge.received.map(m => m.params.event || m.action).join(' ')",
        [&](const EvaluationResult& r) { result = r; });
    runMainLoopUntil([&] { return result.has_value(); }, pageDeadline);
    return result ? result->json : std::string();
}

bool waitUntilReceived(WebHost& host, const std::string& expected)
{
    const auto end = std::chrono::steady_clock::now() + pageDeadline;
    while (std::chrono::steady_clock::now() < end) {
        if (received(host) == expected)
            return true;
        runMainLoopUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

TEST(WebContentPage, ARealPageHearsItsViewAppearAndDisappear)
{
    testsupport::TempFolder temp;
    platform::UserDefaults::setStorageFolder(temp.path() / "defaults");
    const auto folder = temp.path() / "web";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "index.html") << R"(<html><body><script>
window.bridge = { received: [], trigger(message) { this.received.push(message); } };
</script></body></html>)";

    const auto session = std::make_shared<webtests::TestSession>(
        [](const WebViewRequest& request) { return std::make_shared<PageWebView>(request); });
    const webtests::InstalledSession installed(session);
    auto node = std::make_shared<ViewData>(ViewType::localWebView);
    node->setWebViewInfo(WebViewInfo("", "", "index.html"));
    const auto settings = CompositeSettings::make();
    platform::ui::ViewHost host(
        viewFactory(node, std::make_shared<FolderProvider>(folder)).environment<CompositeSettingsKey>(settings),
        {400, 300});
    testsupport::ui::pumpUntilIdle(host);
    ASSERT_EQ(session->webViews.size(), 1u);
    // Kept here: the session lets it go when the view goes.
    const auto webView = session->webViews[0];
    auto* page = static_cast<PageWebView&>(*webView).host();
    ASSERT_TRUE(page) << "no display";

    // Three announcements of the accessibility settings come with the appearance.
    const std::string shown = R"("viewDidAppear accessibilitySettings accessibilitySettings accessibilitySettings")";
    EXPECT_TRUE(waitUntilReceived(*page, shown)) << received(*page);
    std::optional<EvaluationResult> viewID;
    page->evaluateJavaScript("bridge.received[0].params.viewID", [&](const EvaluationResult& r) { viewID = r; });
    ASSERT_TRUE(runMainLoopUntil([&] { return viewID.has_value(); }, pageDeadline));
    EXPECT_EQ(viewID->json, "\"" + node->identifier().uuidString() + "\"");

    host.setRoot(platform::ui::EmptyView());
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_TRUE(session->webViews.empty()) << "released when the view went";
    const std::string hidden
        = R"("viewDidAppear accessibilitySettings accessibilitySettings accessibilitySettings viewDidDisappear")";
    EXPECT_TRUE(waitUntilReceived(*page, hidden)) << received(*page);
}
