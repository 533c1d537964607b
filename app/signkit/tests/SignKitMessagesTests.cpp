// The page messages answered by the application's side of the bridge, posted through a web view's
// coordinator to the shared session with the manager as its delegate (headless): the device
// query, analytics, page launches, the locale and the content reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>

#include "app/document/Document.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/ports/AnalyticsEvents.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "app/shell/SignKitDisplay.h"
#include "app/shell/tests/WebViewNodes.h"
#include "app/signkit/SignKitManager.h"
#include "app/signkit/SignKitManagerErrors.h"
#include "app/signkit/WebViewResetContentMessage.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "content/pages/Page.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/logging/LogRecorder.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "webbridge/coordinator/ContentCoordinator.h"
#include "webbridge/coordinator/UIWebView.h"
#include "webbridge/messages/ResponseObject.h"
#include "webbridge/messages/SKErrors.h"
#include "webbridge/serving/ConcreteWebServingService.h"
#include "webbridge/session/Session.h"

using namespace vitrane::app;
namespace ui = vitrane::ui;
namespace core = vitrane::core;
namespace webbridge = vitrane::webbridge;
namespace fs = std::filesystem;

namespace {

constexpr const char* routeKey = "UserSelection.Locale.WebViewRoute";
const std::string askingView = "6F1D2C3B-4A59-4E8F-9D7C-0B1A2C3D4E5F";

class PostingView final : public webbridge::UIWebView {
public:
    std::string webViewIdentifier() const override { return identifier; }
    std::string identifier = askingView;
    void setActionNone() override { }
    void setError(const webbridge::ErrorObject&) override { }
};

struct Tracked {
    std::string type;
    std::string name;
    AnalyticsEvents::Values values;
    bool operator==(const Tracked&) const = default;
};

class RecordingAnalytics final : public AnalyticsEvents {
public:
    void logEvent(const std::string& type, const std::string& name, const Values& values) override
    {
        std::lock_guard lock(mutex);
        events.push_back({type, name, values});
    }
    std::mutex mutex;
    std::vector<Tracked> events;
};

// The root view controller as the manager reaches it.
class ScreenStandIn final : public SignKitDisplay {
public:
    std::shared_ptr<Document> currentDocument() override { return document; }
    std::shared_ptr<DocumentViewDisplayModel> documentViewDisplayModel() override { return model; }
    void resetContent(std::function<void()> completion) override
    {
        EXPECT_TRUE(platform::DispatchQueue::isMainThread());
        ++resets;
        platform::DispatchQueue::main().async(std::move(completion));
    }
    ui::NativeViewPresenter presenter(const std::string& webViewIdentifier) override
    {
        const auto found = presenters.find(webViewIdentifier);
        return found == presenters.end() ? ui::NativeViewPresenter() : found->second;
    }

    std::shared_ptr<Document> document;
    std::shared_ptr<DocumentViewDisplayModel> model;
    std::map<std::string, ui::NativeViewPresenter> presenters;
    int resets = 0;
};

struct Reply {
    std::optional<std::string> result;
    std::optional<std::string> error;
};

class SignKitMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(web);
        std::ofstream(web / "index.html") << "<p>page</p>";
        webbridge::Session::shared().stopSession();
    }
    void TearDown() override
    {
        if (document)
            document->close();
        if (manager)
            manager->stopAndCleanup();
        testsupport::drainMainLoop();
    }

    std::shared_ptr<SignKitManager> make(SignKitManager::Collaborators collaborators = {})
    {
        collaborators.userDefaults = defaults;
        collaborators.display = screen;
        collaborators.analytics = analytics;
        if (!collaborators.serialNumber)
            collaborators.serialNumber = [] { return std::string("SERIAL-9"); };
        manager = SignKitManager::make(std::move(collaborators));
        manager->startSession("file://" + web.string(), "en_US");
        return manager;
    }

    // Posts the body as the page would and waits for its one reply.
    Reply post(const std::string& body)
    {
        auto reply = std::make_shared<std::optional<Reply>>();
        coordinator->didReceive(body, [reply](std::optional<std::string> result, std::optional<std::string> error) {
            platform::DispatchQueue::main().async([reply, result, error] { *reply = Reply{result, error}; });
        });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return reply->has_value(); }, std::chrono::seconds(20)))
            << body;
        return reply->value_or(Reply{});
    }

    // Opens a copy of the example package and shows its landing page.
    void openExample()
    {
        const auto folder = temp.path() / "Example.qvpkg";
        fs::copy(VITRANE_EXAMPLE_PACKAGE, folder, fs::copy_options::recursive);
        const core::PackageArchiveReader reader;
        const auto future = Document::open(reader, folder, {});
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return future.isCompleted(); }, std::chrono::seconds(60)));
        document = *future.peek();
        ASSERT_TRUE(document);
        const auto landing = document->package()->page(document->package()->settings()->landingPage());
        ASSERT_TRUE(landing);
        screen->document = document;
        screen->model = std::make_shared<DocumentViewDisplayModel>(
            document, landing->decodedViewData(), ui::CompositeSettings::make(), lifecycle);
    }

    std::vector<std::shared_ptr<ui::ViewData>> webNodes() const
    {
        return Document::allWebViews(*document->package(), *screen->model->packageContentProvider()->contentProvider());
    }

    testsupport::TempFolder temp{"signkit-messages"};
    fs::path web = temp.path() / "web";
    std::shared_ptr<platform::UserDefaults> defaults
        = std::make_shared<platform::UserDefaults>("standard", temp.path() / "defaults");
    std::shared_ptr<ScreenStandIn> screen = std::make_shared<ScreenStandIn>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<Lifecycle> lifecycle = Lifecycle::make({});
    std::shared_ptr<SignKitManager> manager;
    std::shared_ptr<Document> document;
    std::shared_ptr<PostingView> view = std::make_shared<PostingView>();
    std::shared_ptr<webbridge::ContentCoordinator> coordinator = std::make_shared<webbridge::ContentCoordinator>(
        std::make_shared<webbridge::ConcreteWebServingService>(web), view);
};

std::string successText(bool flag)
{
    return webbridge::serializedString(webbridge::ResponseObject{flag}).value();
}

std::string errorText(const webbridge::ErrorObject& error)
{
    return webbridge::errorReplyText(error).value();
}

webbridge::QueryDeviceResponseModel deviceOf(const Reply& reply)
{
    EXPECT_TRUE(reply.result) << reply.error.value_or("");
    const auto read = foundation::coding::decode<webbridge::DataResponseObject<webbridge::QueryDeviceResponseModel>>(
        reply.result.value_or("{}"));
    EXPECT_TRUE(read.isSuccess());
    return read.isSuccess() ? read.value().data : webbridge::QueryDeviceResponseModel{};
}

core::Product hero(std::string classCode, std::string subClassCode)
{
    core::Product product;
    product.customClassCode = std::move(classCode);
    product.customSubClassCode = std::move(subClassCode);
    return product;
}

} // namespace

TEST_F(SignKitMessages, TheDeviceQueryGathersPricesSerialStoreHeroAndLocales)
{
    core::Store store;
    store.storeNumber = "R042";
    store.defaultLocale = "en_US";
    store.supportedLocales = {"fr_FR", "en_US", "de_DE"};
    SignKitManager::Collaborators collaborators;
    collaborators.bootstrappedStore = [store] { return std::optional(store); };
    collaborators.bootstrappedHeroProducts = [] { return std::optional(std::vector{hero("A", "B"), hero("C", "D")}); };
    make(std::move(collaborators));

    // No prices stored: empty texts, no failure.
    auto device = deviceOf(post(R"({"action":"getDeviceInfo"})"));
    EXPECT_EQ(device.startingFullPrice, "");
    EXPECT_EQ(device.startingInstallmentPrice, "");
    EXPECT_EQ(device.installmentTerms, "");
    EXPECT_EQ(device.serialNumber, "SERIAL-9");
    EXPECT_EQ(device.storeNumber, "R042");
    EXPECT_EQ(device.deviceClass, "A");
    EXPECT_EQ(device.deviceFamily, "A");
    EXPECT_EQ(device.deviceSubClass, "B");
    EXPECT_EQ(device.deviceSubFamily, "B");
    EXPECT_EQ(device.locales, (std::vector<std::string>{"en_US", "fr_FR", "de_DE"}));

    auto& session = webbridge::Session::shared();
    session.setSharedValue(std::string("$999"), "fullPriceBinding");
    session.setSharedValue(std::string("$41.62/mo."), "installmentPriceBinding");
    session.setSharedValue(24, "installmentTermsBinding"); // not text: empty
    device = deviceOf(post(R"({"action":"getDeviceInfo"})"));
    EXPECT_EQ(device.startingFullPrice, "$999");
    EXPECT_EQ(device.startingInstallmentPrice, "$41.62/mo.");
    EXPECT_EQ(device.installmentTerms, "");
    for (const char* key : {"fullPriceBinding", "installmentPriceBinding", "installmentTermsBinding"})
        session.setSharedValue(std::any(), key);
}

TEST_F(SignKitMessages, WithoutStoreTheDefaultsNumberAndNoLocalesInBuilderPreviewThePackagesStoreAndHero)
{
    defaults->set("storeNumber", std::string("R777"));
    make();
    auto device = deviceOf(post(R"({"action":"getDeviceInfo"})"));
    EXPECT_EQ(device.storeNumber, "R777");
    EXPECT_TRUE(device.locales.empty());
    EXPECT_EQ(device.deviceClass, "");
    EXPECT_EQ(device.deviceSubFamily, "");
    manager->stopAndCleanup();

    openExample();
    document->package()->setHeroProducts({hero("P", "Q")});
    SignKitManager::Collaborators preview;
    preview.isBuilderPreviewMode = [] { return true; };
    preview.lastOpenedPackage = [this] { return document->package(); };
    make(std::move(preview));
    device = deviceOf(post(R"({"action":"getDeviceInfo"})"));
    EXPECT_EQ(device.storeNumber, document->package()->store().storeNumber);
    EXPECT_EQ(device.deviceClass, "P");
    EXPECT_EQ(device.deviceSubFamily, "Q");
    EXPECT_FALSE(device.locales.empty());
    EXPECT_EQ(device.locales.front(), document->package()->store().defaultLocale);
}

TEST_F(SignKitMessages, TrackingWritesTheCataloguesTypeNamedByThePage)
{
    make();
    EXPECT_EQ(post(R"({"action":"trackAction","params":{"action":"tap-buy","data":{}}})").result, successText(true));
    EXPECT_EQ(
        post(R"({"action":"trackState","params":{"state":"colours","data":{"colour":"blue","size":"L"}}})").result,
        successText(true));
    EXPECT_EQ(analytics->events,
        (std::vector<Tracked>{
            {"SignKit-action", "tap-buy", {}}, {"SignKit-state", "colours", {{"colour", "blue"}, {"size", "L"}}}}));
}

TEST_F(SignKitMessages, LaunchesOfAppsAddressesAndCameraAnswerFalseTheOthersKeepNotConfigured)
{
    make();
    EXPECT_EQ(post(R"({"action":"openAppWithBundleId","params":{"bundleId":"x"}})").result, successText(false));
    EXPECT_EQ(post(R"({"action":"openUrlWithPath","params":{"path":"/x"}})").result, successText(false));
    EXPECT_EQ(
        post(R"({"action":"launchCamera","params":{"deviceMode":"a","cameraMode":"b"}})").result, successText(false));
    EXPECT_EQ(
        post(R"({"action":"LaunchCamera","params":{"deviceMode":"a","cameraMode":"b"}})").result, successText(false));
    EXPECT_EQ(post(R"({"action":"disableAutoRefresh"})").error,
        errorText(webbridge::errorObject(webbridge::SKErrors::Session::notConfigured(
            "SKSessionMessageDelegate.didReceiveMessageDisableAutoRefresh()"))));
    EXPECT_EQ(post(R"({"action":"statusBarAnimation","params":{"hidden":true,"animation":"fade","duration":1}})").error,
        errorText(webbridge::errorObject(webbridge::SKErrors::Session::notConfigured(
            "SKSessionMessageDelegate.didReceiveMessageAnimate(statusBar:)"))));
}

TEST_F(SignKitMessages, OpenPageUsesTheAskingViewsPresenterOnTheMainQueue)
{
    make();
    // No presenter for the asking web view: false, nothing shown.
    EXPECT_EQ(
        post(R"({"action":"openPage","params":{"pageName":"Details","present":true}})").result, successText(false));

    std::vector<std::pair<std::string, bool>> presented;
    screen->presenters[askingView] = [&](const std::string& name, bool present) {
        EXPECT_TRUE(platform::DispatchQueue::isMainThread());
        presented.emplace_back(name, present);
    };
    screen->presenters["someone else"] = [](const std::string&, bool) { ADD_FAILURE() << "not the asking view"; };
    // Without a shown page there is nothing to follow, and the page is presented all the same.
    EXPECT_EQ(
        post(R"({"action":"openPage","params":{"pageName":"Details","present":true}})").result, successText(true));
    EXPECT_EQ(post(R"({"action":"openPage","params":{"pageName":"Specs","present":false}})").result, successText(true));
    testsupport::runMainLoopUntil([&] { return presented.size() == 2; });
    EXPECT_EQ(presented, (std::vector<std::pair<std::string, bool>>{{"Details", true}, {"Specs", false}}));
}

TEST_F(SignKitMessages, ARefusedLocaleLeavesTheRouteAndWithoutDocumentTheRouteIsKept)
{
    make();
    // No document: success, a non-empty route stored, an empty one leaves it.
    EXPECT_EQ(
        post(R"({"action":"setLocaleForWebview","params":{"locale":"fr_FR","dir":"ltr","url":"fr/home"}})").result,
        successText(true));
    EXPECT_EQ(defaults->stringForKey(routeKey), "fr/home");
    EXPECT_EQ(post(R"({"action":"setLocaleForWebview","params":{"locale":"fr_FR","dir":"ltr","url":""}})").result,
        successText(true));
    EXPECT_EQ(defaults->stringForKey(routeKey), "fr/home");

    openExample();
    const auto store = document->package()->store();
    const auto refused
        = post(R"({"action":"setLocaleForWebview","params":{"locale":"xx_XX","dir":"ltr","url":"xx/home"}})");
    EXPECT_FALSE(refused.result);
    EXPECT_EQ(refused.error,
        errorText(webbridge::errorObject(
            webbridge::SKErrors::Localization::localeNotAvailable("xx_XX", store.country.countryName))));
    EXPECT_EQ(defaults->stringForKey(routeKey), "fr/home");

    ASSERT_FALSE(store.supportedLocales.empty());
    const auto target = store.supportedLocales.back();
    EXPECT_EQ(
        post(R"({"action":"setLocaleForWebview","params":{"locale":")" + target + R"(","dir":"ltr","url":"x/y"}})")
            .result,
        successText(true));
    EXPECT_EQ(document->package()->currentLocale(), target);
    EXPECT_EQ(defaults->stringForKey(routeKey), "x/y");
}

namespace {

std::string jsonReply(const std::string& text, bool success = true)
{
    webbridge::DataResponseObject<webbridge::JSONMessageModel> reply(webbridge::JSONMessageModel{text});
    reply.success = success;
    return webbridge::serializedString(reply).value();
}

std::string decodingErrorOf(const std::string& body)
{
    const auto read = foundation::coding::decode<WebViewResetContentMessage>(body);
    EXPECT_TRUE(read.isFailure()) << body;
    return read.isFailure() ? errorText(webbridge::errorObject(read.error())) : std::string();
}

// Counts the announcements of each node.
struct Announcements {
    explicit Announcements(const std::vector<std::shared_ptr<ui::ViewData>>& nodes)
    {
        for (const auto& node : nodes) {
            counts[node.get()] = 0;
            subscriptions.push_back(
                node->objectWillChange().sink([this, key = node.get()](const platform::Void&) { ++counts[key]; }));
        }
    }
    std::map<const ui::ViewData*, int> counts;
    std::vector<platform::AnyCancellable> subscriptions;
};

} // namespace

TEST_F(SignKitMessages, ResetMessagesAreDecodedStrictly)
{
    make();
    const auto invalidAction = errorText(webbridge::errorObject(webbridge::SKErrors::Serializable::invalidAction));
    struct Case {
        std::string body;
        std::string error;
    };
    const std::string wrongKind = R"({"action":"resetContent","params":{"content":"package"}})";
    const std::string webViewKind = R"({"action":"resetContent","params":{"content":"webView"}})";
    const std::string noParams = R"({"action":"resetContent"})";
    const std::string noContent = R"({"action":"resetContent","params":{}})";
    const Case cases[] = {
        {wrongKind, decodingErrorOf(wrongKind)},
        {webViewKind, decodingErrorOf(webViewKind)},
        {noParams, decodingErrorOf(noParams)},
        {noContent, decodingErrorOf(noContent)},
        {R"({"action":"reloadEverything","params":{"content":"all"}})", invalidAction},
    };
    for (const auto& c : cases) {
        const auto reply = post(c.body);
        EXPECT_FALSE(reply.result) << c.body;
        EXPECT_EQ(reply.error, c.error) << c.body;
    }
    // The handler itself refuses what the bridge never forwards.
    for (const std::string text : {"", "{", "[]", "{}", "42", R"({"action":7,"params":{"content":"all"}})"}) {
        const auto handled = manager->handle(text);
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return handled.isCompleted(); })) << text;
        ASSERT_TRUE(handled.peek()->isFailure()) << text;
        const bool parses = text != "" && text != "{";
        EXPECT_EQ(
            handled.peek()->error() == webbridge::errorObject(webbridge::SKErrors::Serializable::invalidAction), parses)
            << text;
    }
    EXPECT_EQ(screen->resets, 0);
}

TEST_F(SignKitMessages, AllReopensThePackageAndAnswersSuccess)
{
    make();
    testsupport::LogRecorder log;
    const auto reply = post(R"({"action":"resetContent","params":{"content":"all"}})");
    EXPECT_EQ(reply.result, jsonReply(R"({"success":true})"));
    EXPECT_EQ(screen->resets, 1);
    // The session was stopped; reopening the package starts it again.
    EXPECT_EQ(webbridge::Session::shared().sessionStatus(), webbridge::SKSessionStatus::inactive);
    const auto lines = log.messages(foundation::logging::Level::debug);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SignKit: Reloading package"), lines.end());
}

TEST_F(SignKitMessages, AllWebViewsRestartsTheSessionAndReRendersEveryWebViewNode)
{
    make();
    // No document: the session is stopped and stays so; success.
    EXPECT_EQ(post(R"({"action":"resetContent","params":{"content":"allWebViews"}})").result,
        jsonReply(R"({"success":true})"));
    EXPECT_EQ(webbridge::Session::shared().sessionStatus(), webbridge::SKSessionStatus::inactive);

    openExample();
    make();
    const auto nodes = webNodes();
    ASSERT_FALSE(nodes.empty()) << "the example has a web page";
    {
        Announcements announced(nodes);
        EXPECT_EQ(post(R"({"action":"resetContent","params":{"content":"allWebViews"}})").result,
            jsonReply(R"({"success":true})"));
        for (const auto& [node, count] : announced.counts)
            EXPECT_EQ(count, 1);
        const auto configuration = webbridge::Session::shared().configuration();
        ASSERT_TRUE(configuration);
        EXPECT_EQ(configuration->baseResourcePath, "file://" + fs::absolute(*document->package()->url).string());
        EXPECT_EQ(configuration->preferredIndexFileDirectory, document->package()->currentLocale());
    }

    // Without web views: restarted, nothing re-rendered, success.
    for (const auto& page : document->package()->pages())
        shelltests::removeWebViewNodes(page->decodedViewData());
    ASSERT_TRUE(webNodes().empty());
    Announcements none(nodes);
    EXPECT_EQ(post(R"({"action":"resetContent","params":{"content":"allWebViews"}})").result,
        jsonReply(R"({"success":true})"));
    EXPECT_EQ(webbridge::Session::shared().sessionStatus(), webbridge::SKSessionStatus::initialized);
    for (const auto& [node, count] : none.counts)
        EXPECT_EQ(count, 0);

    // No shown page: the provider is missing.
    screen->model = nullptr;
    EXPECT_EQ(post(R"({"action":"resetContent","params":{"content":"allWebViews"}})").error,
        errorText(SignKitManagerErrors::Reset::contentProviderNotFound().errorObject()));
}

TEST_F(SignKitMessages, SelfRebuildsOnlyTheMatchingNodeByIdentifierValue)
{
    openExample();
    make();
    const auto nodes = webNodes();
    ASSERT_FALSE(nodes.empty());
    const auto target = nodes.front();
    std::string lower = target->identifier().uuidString();
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });

    struct Case {
        std::string body;
        std::string why;
    };
    // In the parameters in lower case, or only where the bridge put it: the asking view.
    const Case cases[] = {
        {R"({"action":"resetContent","params":{"content":"self","webViewIdentifier":")" + lower + R"("}})",
            "lower case"},
        {R"({"action":"resetContent","params":{"content":"self"}})", "top level"},
    };
    for (const auto& c : cases) {
        view->identifier = c.why == "top level" ? lower : askingView;
        Announcements announced(nodes);
        testsupport::LogRecorder log;
        EXPECT_EQ(post(c.body).result, jsonReply(R"({"success":true})")) << c.why;
        for (const auto& [node, count] : announced.counts)
            EXPECT_EQ(count, node == target.get() ? 1 : 0) << c.why;
        const auto lines = log.messages(foundation::logging::Level::debug);
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "SignKit: Removed preloaded web view: " + target->identifier().uuidString()),
            lines.end());
        EXPECT_EQ(webbridge::Session::shared().sessionStatus(), webbridge::SKSessionStatus::initialized);
    }

    // A view the page tree does not hold: nothing re-rendered, success.
    view->identifier = askingView;
    EXPECT_EQ(
        post(R"({"action":"resetContent","params":{"content":"self"}})").result, jsonReply(R"({"success":true})"));

    const auto invalid = SignKitManagerErrors::Reset::invalidIdentifier("x");
    EXPECT_EQ(invalid.code(), 1000);
    EXPECT_EQ(invalid.failureReason(), "The string `x` could not be converted to a UUID");
    EXPECT_EQ(invalid.errorObject().domain, "SignKitManagerErrorDomain.Reset");
    EXPECT_EQ(post(R"({"action":"resetContent","params":{"content":"self","webViewIdentifier":"x"}})").error,
        errorText(invalid.errorObject()));

    screen->document = nullptr;
    EXPECT_EQ(
        post(R"({"action":"resetContent","params":{"content":"self","webViewIdentifier":")" + lower + R"("}})").error,
        errorText(SignKitManagerErrors::Reset::packageNotFound().errorObject()));
}

TEST_F(SignKitMessages, ResetErrorsCarryTheirCodesAndTexts)
{
    using Reset = SignKitManagerErrors::Reset;
    struct Case {
        Reset error;
        int code;
        std::string description;
        std::optional<std::string> reason;
        std::optional<std::string> suggestion;
    };
    const Case cases[] = {
        {Reset::invalidIdentifier("abc"), 1000, "Invalid identifier string.",
            "The string `abc` could not be converted to a UUID",
            "Ensure that abc is valid and can be converted to a UUID data type."},
        {Reset::packageNotFound(), 1001, "Package not found.", std::nullopt, std::nullopt},
        {Reset::contentProviderNotFound(), 1002, "Content Provider not found.", std::nullopt, std::nullopt},
        {Reset::webViewsNotFound(), 1003, "Web views not found.",
            "The current document does not contain any web views.", "Install a package that contains web views."},
    };
    for (const auto& c : cases) {
        const auto object = c.error.errorObject();
        EXPECT_EQ(object.domain, "SignKitManagerErrorDomain.Reset");
        EXPECT_EQ(object.code, c.code);
        EXPECT_EQ(object.localizedDescription, c.description);
        EXPECT_EQ(object.failureReason, c.reason);
        EXPECT_EQ(object.recoverySuggestion, c.suggestion);
    }
}
