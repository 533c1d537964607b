#include <gtest/gtest.h>

#include <gio/gio.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/defaults/UserDefaults.h"
#include "platform/reactive/Cancellable.h"
#include "platform/support/GLibPointers.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "testsupport/viewengine/LogSinkCapture.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/engine/EngineGlobals.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/WebViewInfo.h"
#include "viewengine/web/WebEvents.h"
#include "viewengine/web/WebSession.h"
#include "viewengine/web/tests/WebTestSession.h"

using namespace vitrane::ui;
using platform::ui::View;
using platform::ui::ViewHost;
using webtests::InstalledSession;
using webtests::TestSession;

namespace {

// How the description prints the test's web views (a blue colour).
const std::string shownWebView = "Color(#007aff)";

// A web view that keeps the messages sent to its page.
class RecordingWebView final : public SessionWebView {
public:
    explicit RecordingWebView(WebViewRequest request)
        : request(std::move(request))
    {
    }
    View view() override { return View(platform::ui::Color::blue()); }
    void sendMessage(const std::string& json) override { messages.push_back(json); }

    // The messages whose "action" is the given one.
    std::vector<std::string> messagesOf(const std::string& action) const
    {
        std::vector<std::string> found;
        for (const auto& message : messages)
            if (message.find("{\"action\":\"" + action + "\"") == 0)
                found.push_back(message);
        return found;
    }

    WebViewRequest request;
    std::vector<std::string> messages;
};

std::shared_ptr<TestSession> recordingSession()
{
    return std::make_shared<TestSession>(
        [](const WebViewRequest& request) { return std::make_shared<RecordingWebView>(request); });
}

RecordingWebView& recorded(const TestSession& session, std::size_t index)
{
    return static_cast<RecordingWebView&>(*session.webViews.at(index));
}

// Web content folders by view key; other keys have none.
class FolderProvider final : public testsupport::FixedContentProvider {
public:
    FolderProvider(std::map<std::string, std::string> folders, testsupport::FixedContent content = {})
        : FixedContentProvider(std::move(content))
        , folders_(std::move(folders))
    {
    }
    std::string webContentPath(const ViewData&, std::string_view viewKey) const override
    {
        auto found = folders_.find(std::string(viewKey));
        return found == folders_.end() ? std::string() : found->second;
    }

private:
    std::map<std::string, std::string> folders_;
};

std::shared_ptr<ViewData> webNode(ViewType kind, std::string viewKey = "web", std::string route = "/home")
{
    auto node = std::make_shared<ViewData>(kind);
    node->setViewKey(std::move(viewKey));
    WebViewInfo info;
    info.routePath = std::move(route);
    node->setWebViewInfo(info);
    return node;
}

// The nodes of one page through the factory, with the page's store above them.
struct Page {
    Page(std::vector<std::shared_ptr<ViewData>> shown, std::shared_ptr<ContentProvider> contentProvider)
        : nodes(std::move(shown))
        , provider(std::move(contentProvider))
        , host(root(), {400, 300})
    {
        pump();
    }

    View root() const
    {
        std::vector<View> views;
        for (const auto& node : nodes)
            views.push_back(viewFactory(node, provider).frame(400, 100));
        return platform::ui::VStack(std::move(views)).environment<CompositeSettingsKey>(settings);
    }
    void pump() { testsupport::ui::pumpUntilIdle(host); }
    void hide()
    {
        host.setRoot(platform::ui::EmptyView());
        pump();
    }
    void show()
    {
        host.setRoot(root());
        pump();
    }

    std::vector<std::shared_ptr<ViewData>> nodes;
    std::shared_ptr<ContentProvider> provider;
    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();
    ViewHost host;
};

testsupport::FixedContent texts(std::map<std::string, std::string, std::less<>> bound)
{
    testsupport::FixedContent content;
    content.texts = std::move(bound);
    return content;
}

std::shared_ptr<FolderProvider> webFolders(testsupport::FixedContent content = {})
{
    return std::make_shared<FolderProvider>(
        std::map<std::string, std::string>{{"web", "/content/web"}, {"other", "/content/other"}}, std::move(content));
}

// The standard defaults in a folder of the test's own, with the visitor's locale route when given.
class LocaleRoute {
public:
    explicit LocaleRoute(std::optional<std::string> route)
    {
        platform::UserDefaults::setStorageFolder(folder_.path());
        if (route)
            platform::UserDefaults::standard()->set(
                std::string(UserDefaultsKey::userSelectionLocaleWebViewRouteKey), *route);
    }
    ~LocaleRoute()
    {
        platform::UserDefaults::standard()->removeObject(
            std::string(UserDefaultsKey::userSelectionLocaleWebViewRouteKey));
    }

private:
    testsupport::TempFolder folder_;
};

std::string lifecycleJson(const std::string& event, const ViewData& node)
{
    return R"({"action":"lifecycleEvent","params":{"event":")" + event + R"(","viewID":")"
        + node.identifier().uuidString() + R"("}})";
}

void setScreenReader(bool on)
{
    platform::GObjectPtr<GSettings> settings(g_settings_new("org.gnome.desktop.a11y.applications"));
    g_settings_set_boolean(settings.get(), "screen-reader-enabled", on);
}

// Every test runs with standard defaults of its own (no locale route) and a recording session.
class WebContentView : public ::testing::Test {
protected:
    const LocaleRoute localeRoute{std::nullopt};
    const std::shared_ptr<TestSession> session = recordingSession();
    const InstalledSession installed{session};
};

} // namespace

TEST_F(WebContentView, AsksTheSessionForItsFolderRouteAndFlags)
{
    struct Case {
        const char* name;
        std::optional<std::string> localeRoute;
        bool preloads;
        bool inspectable;
        bool indicators;
        const char* expectedRoute;
    };
    const Case cases[] = {
        {"own route, preloading", std::nullopt, true, false, true, "/home"},
        {"locale route wins, no preloading", "/fr/home", false, true, false, "/fr/home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LocaleRoute localeRoute(c.localeRoute);
        const auto session = recordingSession();
        const InstalledSession installed(session);
        auto node = webNode(ViewType::remoteWebView);
        node->modifyWebViewInfo([&](WebViewInfo& info) { info.preLoadsWebContent = c.preloads; });
        node->setShowsIndicators(c.indicators);
        Page page({node}, webFolders());
        page.settings->isWebViewInspectable = c.inspectable;
        page.pump();

        ASSERT_FALSE(session->requests.empty());
        const WebViewRequest& request = session->requests.back();
        EXPECT_EQ(request.directory, "/content/web");
        EXPECT_EQ(request.route, c.expectedRoute);
        EXPECT_EQ(request.webViewIdentifier, node->identifier().uuidString());
        EXPECT_EQ(request.preloadIdentifier,
            c.preloads ? std::optional(node->identifier().uuidString()) : std::optional<std::string>());
        EXPECT_EQ(request.isInspectable, c.inspectable);
        EXPECT_EQ(request.showsScrollIndicators, c.indicators);
        EXPECT_NE(page.host.description().find(shownWebView), std::string::npos) << page.host.description();
    }
}

TEST_F(WebContentView, FolderAndRouteFollowTheNodesVariations)
{
    auto node = webNode(ViewType::localWebView);
    auto variation = std::make_shared<ViewData>();
    variation->setViewKey("other");
    variation->setWebViewInfo(WebViewInfo("", "", "/variation"));
    node->setVariations({{"", Condition::any(), variation}});
    Page page({node}, webFolders());

    ASSERT_EQ(session->requests.size(), 1u);
    EXPECT_EQ(session->requests[0].directory, "/content/other");
    EXPECT_EQ(session->requests[0].route, "/variation");
}

TEST_F(WebContentView, KeepsOneWebViewWhileItsRequestStaysAndReleasesReplacedOnes)
{
    auto node = webNode(ViewType::localWebView);
    Page page({node}, webFolders());
    ASSERT_EQ(session->requests.size(), 1u);
    ASSERT_EQ(session->webViews.size(), 1u);
    const auto first = session->webViews[0];

    // Evaluations that change nothing the session is asked for keep the web view.
    node->setName("renamed");
    page.settings->isWebViewInspectable = false;
    page.pump();
    EXPECT_EQ(session->requests.size(), 1u);

    // A new route is a new web view; the old one leaves the page and the session.
    node->modifyWebViewInfo([](WebViewInfo& info) { info.routePath = "/other"; });
    page.pump();
    ASSERT_EQ(session->requests.size(), 2u);
    ASSERT_EQ(session->webViews.size(), 1u);
    EXPECT_NE(session->webViews[0], first);
    EXPECT_EQ(static_cast<RecordingWebView&>(*first).messagesOf("lifecycleEvent").back(),
        lifecycleJson("viewDidDisappear", *node));
    EXPECT_EQ(recorded(*session, 0).messagesOf("lifecycleEvent"),
        std::vector<std::string>{lifecycleJson("viewDidAppear", *node)});

    // Inspecting is a flag of the web view: asked again too.
    page.settings->isWebViewInspectable = true;
    page.pump();
    EXPECT_EQ(session->requests.size(), 3u);
    EXPECT_TRUE(session->requests.back().isInspectable);
    EXPECT_EQ(session->webViews.size(), 1u);

    // Losing the folder releases it; the view going away too.
    node->setViewKey("nowhere");
    page.pump();
    EXPECT_TRUE(session->webViews.empty());
    node->setViewKey("web");
    page.pump();
    EXPECT_EQ(session->webViews.size(), 1u);
    page.hide();
    EXPECT_TRUE(session->webViews.empty());
}

TEST_F(WebContentView, WithoutAFolderOrAWebViewTheStackIsEmptyButTheAppearStepsRun)
{
    for (const bool sessionServes : {true, false}) {
        SCOPED_TRACE(sessionServes ? "no folder" : "the session gives none");
        const auto session = recordingSession();
        session->serves = sessionServes;
        const InstalledSession installed(session);
        auto node = webNode(ViewType::localWebView, sessionServes ? "nowhere" : "web");
        node->modifyWebViewInfo([](WebViewInfo& info) { info.installmentTermsBinding = "terms"; });
        std::vector<std::string> announced;
        std::vector<CompositeSettings::ViewPresentationMessage> presented;
        auto provider = webFolders(texts({{"terms", "24 months"}}));
        Page page({}, provider);
        platform::Cancellables subscriptions;
        subscriptions.push_back(page.settings->webViewHostEventPublisher.sink(
            [&](const CompositeSettings::WebViewHostEventMessage& message) { announced.push_back(message.viewKey); }));
        subscriptions.push_back(page.settings->viewPresentationPublisher.sink(
            [&](const CompositeSettings::ViewPresentationMessage& message) { presented.push_back(message); }));
        page.nodes = {node};
        page.show();

        EXPECT_EQ(session->requests.size(), sessionServes ? 0u : 1u);
        EXPECT_TRUE(session->webViews.empty());
        EXPECT_EQ(page.host.description().find(shownWebView), std::string::npos);
        EXPECT_EQ(session->store["installmentTermsBinding"], "24 months");
        EXPECT_EQ(announced, std::vector<std::string>(3, node->identifier().uuidString()));
        EXPECT_TRUE(session->presentNativeView(node->identifier().uuidString(), "cart", true));
        EXPECT_EQ(presented.size(), 1u);
    }
}

TEST_F(WebContentView, SendsOneLifecycleMessageWhenShownAndOneWhenHidden)
{
    auto node = webNode(ViewType::remoteWebView);
    Page page({node}, webFolders());
    ASSERT_EQ(session->webViews.size(), 1u);
    const auto webView = session->webViews[0];
    auto& shown = static_cast<RecordingWebView&>(*webView);
    EXPECT_EQ(shown.messages, std::vector<std::string>{lifecycleJson("viewDidAppear", *node)})
        << "a remote web view is sent no accessibility settings";

    page.hide();
    EXPECT_EQ(shown.messages,
        (std::vector<std::string>{lifecycleJson("viewDidAppear", *node), lifecycleJson("viewDidDisappear", *node)}));
}

TEST_F(WebContentView, LocalWebViewsSendTheAccessibilitySettingsOfTheMomentForEveryHostEventOfTheirPage)
{
    ASSERT_STREQ(std::getenv("GSETTINGS_BACKEND"), "memory") << "the test writes settings: memory only";
    const testsupport::LogSinkCapture log;
    auto local = webNode(ViewType::localWebView);
    auto remote = webNode(ViewType::remoteWebView);
    Page page({local, remote}, webFolders());
    ASSERT_EQ(session->webViews.size(), 2u);
    auto& localView = recorded(*session, 0);
    auto& remoteView = recorded(*session, 1);
    ASSERT_EQ(localView.request.webViewIdentifier, local->identifier().uuidString());

    const std::string settingsOff = R"({"action":"accessibilitySettings","params":{"isScreenReaderEnabled":false,)"
                                    R"("isReduceMotionEnabled":false,"isSmartInvertEnabled":false,)"
                                    R"("uiContentSizeCategory":"unspecified"}})";
    // Each of the two views announces the two settings' first values and its appearance.
    EXPECT_EQ(localView.messagesOf("accessibilitySettings"), std::vector<std::string>(6, settingsOff));
    EXPECT_TRUE(remoteView.messagesOf("accessibilitySettings").empty());
    const auto logged = log.messages();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "Sending " + settingsOff + " to web view"), 6);

    // Any view's announcement reaches every local web view of the page, whatever it names.
    page.settings->webViewHostEventPublisher.send({"elsewhere", WebViewHostEvent::accessibilitySettingsChanged});
    EXPECT_EQ(localView.messagesOf("accessibilitySettings").size(), 7u);

    setScreenReader(true);
    const auto screenReaderOn = [&] {
        const auto sent = localView.messagesOf("accessibilitySettings");
        return sent.size() > 7 && sent.back().find(R"("isScreenReaderEnabled":true)") != std::string::npos;
    };
    EXPECT_TRUE(testsupport::runMainLoopUntil(screenReaderOn));
    EXPECT_TRUE(remoteView.messagesOf("accessibilitySettings").empty());
}

TEST_F(WebContentView, StoresThePriceTextsAndAnEmptyTextForAnEmptyBinding)
{
    auto node = webNode(ViewType::localWebView);
    node->modifyWebViewInfo([](WebViewInfo& info) {
        info.fullPriceBinding = "";
        info.installmentPriceBinding = "monthly";
        info.installmentTermsBinding = "unbound";
    });
    session->store["fullPriceBinding"] = "from an earlier view";
    Page page({node}, webFolders(texts({{"monthly", "$41.62/mo."}, {"", "never asked"}})));

    EXPECT_EQ(session->store,
        (std::map<std::string, std::string>{
            {"fullPriceBinding", ""}, {"installmentPriceBinding", "$41.62/mo."}, {"installmentTermsBinding", ""}}));
}

TEST_F(WebContentView, APageRequestPresentsWithTheSettingsOfThePageWhoseWebViewAsked)
{
    auto first = webNode(ViewType::localWebView);
    auto second = webNode(ViewType::localWebView);
    Page firstPage({first}, webFolders());
    Page secondPage({second}, webFolders());

    std::vector<std::pair<std::string, CompositeSettings::ViewPresentationMessage>> presented;
    platform::Cancellables subscriptions;
    for (auto* page : {&firstPage, &secondPage}) {
        const std::string name = page == &firstPage ? "first" : "second";
        subscriptions.push_back(page->settings->viewPresentationPublisher.sink(
            [&, name](
                const CompositeSettings::ViewPresentationMessage& message) { presented.emplace_back(name, message); }));
    }
    // The first page's web view asks after the second page came on show.
    ASSERT_TRUE(session->presentNativeView(first->identifier().uuidString(), "cart", true));
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].first, "first");
    EXPECT_EQ(presented[0].second.viewKey, "cart");
    EXPECT_EQ(presented[0].second.keyType, Action::IdentifierType::viewTag);
    EXPECT_TRUE(presented[0].second.info.isPresented);

    ASSERT_TRUE(session->presentNativeView(second->identifier().uuidString(), "cart", false));
    ASSERT_EQ(presented.size(), 2u);
    EXPECT_EQ(presented[1].first, "second");
    EXPECT_FALSE(presented[1].second.info.isPresented);

    // A hidden web view's page asks nothing of anyone.
    firstPage.hide();
    EXPECT_FALSE(session->presentNativeView(first->identifier().uuidString(), "cart", true));
    EXPECT_TRUE(session->presentNativeView(second->identifier().uuidString(), "cart", true));
}

TEST_F(WebContentView, WithoutASessionItShowsNothingAndSaysSoOnce)
{
    WebSession::setShared(nullptr);
    const testsupport::LogSinkCapture log;
    Page page({webNode(ViewType::localWebView), webNode(ViewType::remoteWebView)}, webFolders());
    page.nodes[0]->setName("evaluated again");
    page.pump();

    EXPECT_EQ(page.host.description().find(shownWebView), std::string::npos);
    const auto logged = log.messages();
    EXPECT_EQ(
        std::count(logged.begin(), logged.end(), "No web session is installed: web content views show nothing."), 1);
}
