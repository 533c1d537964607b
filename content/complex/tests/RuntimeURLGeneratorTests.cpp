#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/complex/RuntimeURLGeneratorData.h"
#include "content/complex/RuntimeURLGeneratorManager.h"
#include "content/complex/RuntimeURLGeneratorView.h"
#include "content/contentdata/ContentData.h"
#include "content/dataservices/Store.h"
#include "content/model/Product.h"
#include "content/package/Package.h"
#include "content/providers/ComplexViewDescriptor.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "platform/identity/AppIdentity.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/contentserver/ContentServer.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/NodeJson.h"
#include "testsupport/viewengine/SystemEventRecorder.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/PublishedValuesManager.h"
#include "viewengine/page/ViewTreeEnvironment.h"

using namespace vitrane::core;
namespace pui = platform::ui;
using vitrane::ui::SystemEventType;
using vitrane::ui::ViewData;

namespace {

constexpr auto generatorPath = "/api/v1/device/urlGenerator";

class GeneratorServerAdapter final : public EndpointAdapting {
public:
    explicit GeneratorServerAdapter(std::string base)
        : base_(std::move(base))
    {
    }
    std::string baseURL() const override { return base_; }
    Endpoint::HeaderFields headerFields(foundation::network::RequestMode) const override { return {}; }

private:
    std::string base_;
};

// A child column of the generator with an id and a size, so that frames tell which one shows.
std::string generatorChild(const std::string& id, const std::vector<std::string>& children = {})
{
    return testsupport::nodeJson("vstack", R"("viewId": ")" + id + R"(", "width": 120, "height": 120)", children);
}

const std::string qrChild = R"({"viewType": "custom", "content": "qr", "viewId": "code", "width": 100,
    "height": 100})";

// Black modules, which a render tells from the white background.
void blackDots(ViewData& code)
{
    auto info = code.qrCodeInfo();
    info.dotColor = vitrane::ui::QRCodeInfo::hexColor("000000");
    code.setQrCodeInfo(info);
}

struct Outcome {
    bool called = false;
    bool failed = false;
    std::optional<std::string> error;
};

class RuntimeURLGenerator : public ::testing::Test {
protected:
    void SetUp() override
    {
        package->url = folder.path();
        package->setHeroProducts({Product{"Phone", "MPN1", "CLS", "SUB", "PPN"}});
        package->setAccessories({Product{"Case", "ACC1", "", "", ""}, Product{"Band", "ACC2", "W", "", ""}});
        Store store = Store::defaultStore();
        store.storeNumber = "R777";
        package->setStore(store);
        package->setCurrentLocale("fr_FR");
        package->hostDevicePMID = "PMID9";
        // Content of the current locale, through which bindings resolve.
        ContentDataDictionary root;
        root.identifier = "root";
        root.entries.emplace();
        root.entries->emplace_back("public.plain-text", "greeting", "greeting", "Bonjour", "", false);
        auto content = std::make_shared<ContentData>();
        content->loadData({root});
        package->contentDataForAllLocales()["fr_FR"] = content;
        ASSERT_FALSE(package->writeContentData(folder.path(), false));
    }
    void TearDown() override
    {
        host.reset();
        RuntimeURLGeneratorManager::removeManagers(*package);
        testsupport::drainMainLoop();
    }

    // A generator node with the given settings (none when empty) and children.
    std::shared_ptr<ViewData> generatorNode(const std::string& settings,
        std::vector<std::string> children
        = {generatorChild("ready"), generatorChild("loading"), generatorChild("error")})
    {
        auto node = testsupport::decodedNode(testsupport::nodeJson("custom",
            R"("content": "runtimeURLGenerator", "viewId": "generator", "tokens": {"${storeName}": "Main"})",
            children));
        if (!settings.empty())
            node->setGeneralData({settings.begin(), settings.end()});
        return node;
    }
    std::shared_ptr<RuntimeURLGeneratorManager> managerOf(const std::shared_ptr<ViewData>& node)
    {
        return RuntimeURLGeneratorManager::shared(package, network, node, provider);
    }
    void answer(std::vector<testsupport::ScriptedAnswer> answers) { server.script("POST", generatorPath, answers); }
    static testsupport::ScriptedAnswer link(const std::string& url)
    {
        return {.status = 200, .body = R"({"url": ")" + url + R"("})"};
    }
    // One cycle to its end; what the completion heard.
    Outcome cycle(RuntimeURLGeneratorManager& manager)
    {
        auto outcome = std::make_shared<Outcome>();
        manager.generateLink(settings, [outcome](const std::optional<foundation::AnyError>& error, bool failed) {
            outcome->called = true;
            outcome->failed = failed;
            if (error)
                outcome->error = error->description();
        });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return outcome->called; }));
        return *outcome;
    }
    boost::json::object lastBody() const
    {
        const auto requests = server.requests(generatorPath);
        EXPECT_FALSE(requests.empty());
        return requests.empty() ? boost::json::object() : boost::json::parse(requests.back().body).as_object();
    }
    // A page of the nodes under this test's store and provider.
    void show(std::vector<std::shared_ptr<ViewData>> nodes)
    {
        page = std::make_shared<ViewData>(vitrane::ui::ViewType::vstack);
        page->setViews(std::move(nodes));
        host = std::make_unique<pui::ViewHost>(vitrane::ui::compositeView(page, provider->contentProvider()),
            pui::Size{400, 400}, pui::EnvironmentValues().with<vitrane::ui::CompositeSettingsKey>(settings));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host));
    }
    void settle(const std::function<bool()>& until)
    {
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] {
            testsupport::ui::pumpUntilIdle(*host);
            return until();
        }));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host));
    }
    bool shows(const char* id) const { return host->frame(pui::ViewId(id)).has_value(); }
    std::string published(const std::string& name) const
    {
        const auto* descriptor = settings->publishedValuesManager().publishedValue(name);
        return descriptor && descriptor->value.stringValue() ? *descriptor->value.stringValue() : "<none>";
    }

    testsupport::ContentServer server;
    testsupport::TempFolder folder{"runtime-url"};
    std::shared_ptr<Package> package = Package::make();
    std::shared_ptr<NetworkRequestManager> network = NetworkRequestManager::make(
        std::make_shared<GeneratorServerAdapter>(server.baseURL()), server.sessionConfiguration(), std::nullopt);
    std::shared_ptr<PackageContentProvider> provider
        = PackageContentProvider::make(package, std::nullopt, std::nullopt, network);
    std::shared_ptr<vitrane::ui::CompositeSettings> settings = vitrane::ui::CompositeSettings::make();
    std::shared_ptr<testsupport::SystemEventRecorder> events = testsupport::SystemEventRecorder::install();
    std::shared_ptr<ViewData> page;
    std::unique_ptr<pui::ViewHost> host;
};

} // namespace

TEST(RuntimeURLGeneratorRecords, SettingsReadKeyByKeyAndWriteEveryKey)
{
    using foundation::coding::decode;
    using foundation::coding::encode;
    const auto empty = decode<RuntimeURLGeneratorData>("{}");
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_EQ(empty.value(), RuntimeURLGeneratorData::defaultValue());
    EXPECT_EQ(encode(empty.value()).value(),
        R"({"mockState":false,"mockStateValue":"ready","featureName":"","publishedValueIdentifier":"","variations":[]})");

    const auto mixed = decode<RuntimeURLGeneratorData>(
        R"({"mockState": "yes", "mockStateValue": "error", "featureName": 7, "publishedValueIdentifier": "link"})");
    ASSERT_TRUE(mixed.isSuccess());
    EXPECT_FALSE(mixed.value().mockState);
    EXPECT_EQ(mixed.value().mockStateValue, LoadableViewState::error);
    EXPECT_EQ(mixed.value().featureName, "");
    EXPECT_EQ(mixed.value().publishedValueIdentifier, "link");
    EXPECT_EQ(decode<RuntimeURLGeneratorData>(R"({"mockStateValue": "Ready"})").value().mockStateValue,
        LoadableViewState::ready);
    EXPECT_TRUE(decode<RuntimeURLGeneratorData>("[]").isFailure());

    auto changed = RuntimeURLGeneratorData::defaultValue();
    changed.featureName = "handoff";
    EXPECT_NE(changed, RuntimeURLGeneratorData::defaultValue());
    EXPECT_NE(changed.hashValue(), RuntimeURLGeneratorData::defaultValue().hashValue());
    EXPECT_EQ(decode<RuntimeURLGeneratorData>(encode(changed).value()).value(), changed);

    // The answer is strict: its link must be a text.
    EXPECT_EQ(decode<RuntimeURLGeneratorResponse>(R"({"url": "https://a/", "more": 1})").value().url, "https://a/");
    for (const auto* body : {"{}", R"({"url": 5})", R"({"url": null})", "[]", ""})
        EXPECT_TRUE(decode<RuntimeURLGeneratorResponse>(body).isFailure()) << body;
}

TEST(RuntimeURLGeneratorRecords, TokenKeysLoseTheirMarkersAndKeepTheirValues)
{
    const vitrane::ui::TextTokens tokens{
        {"${storeName}", "Main"}, {"{x}", "1"}, {"$", "a"}, {"{}", "b"}, {"}", "c"}, {"plain", "d"}, {"$${y}}", "e"}};
    const std::vector<std::map<std::string, std::string>> expected{{{"", "a"}}, {{"${y}", "e"}},
        {{"storeName", "Main"}}, {{"plain", "d"}}, {{"x", "1"}}, {{"", "b"}}, {{"", "c"}}};
    EXPECT_EQ(RuntimeURLGeneratorManager::tokenBindings(tokens), expected);
}

TEST(RuntimeURLGeneratorRecords, TheTemplateHoldsTheDefaultSettingsAndThreeColumns)
{
    const auto node = templateViewData(ComplexViewType::runtimeURLGenerator);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->viewType(), vitrane::ui::ViewType::custom);
    EXPECT_EQ(node->content(), "runtimeURLGenerator");
    EXPECT_EQ(vitrane::ui::decodedGeneralData<RuntimeURLGeneratorData>(*node), RuntimeURLGeneratorData::defaultValue());
    const std::string text(node->generalData().begin(), node->generalData().end());
    EXPECT_EQ(text.substr(0, 4), "{\n  ");
    EXPECT_LT(text.find("\"featureName\""), text.find("\"mockState\""));
    ASSERT_EQ(node->views().size(), 3u);
    for (const auto& child : node->views())
        EXPECT_EQ(child->viewType(), vitrane::ui::ViewType::vstack);
    EXPECT_EQ(displayName(ComplexViewType::runtimeURLGenerator), "Runtime URL Generator");
    EXPECT_EQ(displayTitle(ComplexViewType::runtimeURLGenerator), "Runtime URL Generator");
}

TEST_F(RuntimeURLGenerator, AMockedErrorAsksNothingAndPublishesNothing)
{
    const auto node = generatorNode(R"({"mockState": true, "mockStateValue": "error"})");
    const auto manager = managerOf(node);
    const auto outcome = cycle(*manager);
    EXPECT_TRUE(outcome.called);
    EXPECT_FALSE(outcome.failed);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(manager->link.get(), std::optional<std::string>(RuntimeURLGeneratorManager::placeholderLink));
    EXPECT_EQ(manager->state.get(), LoadableViewState::error);

    show({node});
    EXPECT_TRUE(shows("error"));
    EXPECT_FALSE(shows("ready"));
    EXPECT_FALSE(shows("loading"));
    testsupport::drainMainLoop();
    EXPECT_TRUE(server.requests(generatorPath).empty());
    EXPECT_TRUE(settings->publishedValuesManager().publishedValues().empty());
}

TEST_F(RuntimeURLGenerator, ALinkIsAskedForWithThePackagesValuesAndPublished)
{
    answer({link("https://go.example/1"), link("https://go.example/2")});
    const auto node = generatorNode(R"({"featureName": "handoff", "publishedValueIdentifier": "runtimeLink"})",
        {generatorChild("ready", {qrChild}), generatorChild("loading"), generatorChild("error")});
    blackDots(*node->views()[0]->views()[0]);
    const auto text = testsupport::decodedNode(
        R"({"viewType": "text", "viewId": "linkText", "content": "environmentVariable.publishedString.runtimeLink"})");
    show({node, text});
    const auto manager = RuntimeURLGeneratorManager::registered(node->statePropertyKey());
    ASSERT_TRUE(manager);
    settle([&] { return manager->state.get() == LoadableViewState::ready; });

    const auto body = lastBody();
    EXPECT_EQ(body.size(), 8u);
    EXPECT_EQ(body.at("featureName"), "handoff");
    EXPECT_EQ(body.at("serialNumber"), "");
    EXPECT_EQ(body.at("heroProducts"), boost::json::parse(foundation::coding::encode(package->heroProducts()).value()));
    EXPECT_EQ(body.at("accessories"), boost::json::parse(foundation::coding::encode(package->accessories()).value()));
    EXPECT_EQ(body.at("currentLocale"), "fr_FR");
    EXPECT_EQ(body.at("pmid"), "PMID9");
    EXPECT_EQ(body.at("storeNumber"), "R777");
    EXPECT_EQ(body.at("bindings"), boost::json::parse(R"([{"storeName": "Main"}])"));
    EXPECT_EQ(server.requests(generatorPath).back().header("X-Vastel-Client-Store-Number"), "R777");

    EXPECT_EQ(manager->link.get(), std::optional<std::string>("https://go.example/1"));
    EXPECT_TRUE(shows("ready"));
    EXPECT_FALSE(shows("loading"));
    EXPECT_EQ(provider->qrCodeUrl(), std::optional<std::string>("https://go.example/1"));
    EXPECT_EQ(published("runtimeLink"), "https://go.example/1");
    const auto* descriptor = settings->publishedValuesManager().publishedValue("runtimeLink");
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->destination, vitrane::ui::PublishDestination::environment);
    EXPECT_EQ(descriptor->displayName, "Runtime URL");
    EXPECT_EQ(descriptor->sourceViewIdentifier, node->identifier().uuidString());
    EXPECT_EQ(events->count(SystemEventType::info, "Runtime URL Generator - Fetched link: https://go.example/1"), 1u);
    EXPECT_EQ(provider->text("environmentVariable.publishedString.runtimeLink", *text, {}), "https://go.example/1");
    settle([&] { return host->description().find("https://go.example/") != std::string::npos; });
    EXPECT_NE(host->description().find("https://go.example/"), std::string::npos) << host->description();

    // The ready child's code draws the link: the same pixels as a code of that text, others than
    // a code of another.
    const auto codeFrame = *host->frame(pui::ViewId("code"));
    const auto codePixels = [&](const pui::ViewHost& shown, const pui::Rect& frame) {
        const auto bitmap = shown.render(1);
        std::vector<bool> dark;
        for (int y = static_cast<int>(frame.minY()); y < static_cast<int>(frame.maxY()); y += 2)
            for (int x = static_cast<int>(frame.minX()); x < static_cast<int>(frame.maxX()); x += 2)
                dark.push_back(bitmap.pixel(x, y).r < 0.5);
        return dark;
    };
    const auto reference = [&](const std::string& url) {
        const auto codeProvider = PackageContentProvider::make(package, std::nullopt, std::nullopt, nullptr, url);
        auto code = testsupport::decodedNode(qrChild);
        blackDots(*code);
        pui::ViewHost shown(vitrane::ui::compositeView(code, codeProvider->contentProvider()), codeFrame.size,
            pui::EnvironmentValues().with<vitrane::ui::CompositeSettingsKey>(settings));
        EXPECT_TRUE(testsupport::ui::pumpUntilIdle(shown));
        return codePixels(shown, *shown.frame(pui::ViewId("code")));
    };
    const auto drawn = codePixels(*host, codeFrame);
    EXPECT_EQ(drawn, reference("https://go.example/1"));
    EXPECT_NE(drawn, reference("https://go.example/other"));

    // A second success replaces the value under the same name.
    const auto second = cycle(*manager);
    EXPECT_FALSE(second.failed);
    EXPECT_EQ(published("runtimeLink"), "https://go.example/2");
    EXPECT_EQ(settings->publishedValuesManager().publishedValues().size(), 1u);
    settle([&] { return host->description().find("https://go.example/2") != std::string::npos; });
}

TEST_F(RuntimeURLGenerator, WithoutANameTheLinkIsPublishedUnderTheNodesIdentifier)
{
    answer({link("https://go.example/id")});
    for (const auto* settingsText : {R"({"publishedValueIdentifier": ""})", ""}) {
        const auto node = generatorNode(settingsText);
        const auto manager = managerOf(node);
        EXPECT_FALSE(cycle(*manager).failed);
        EXPECT_EQ(published(node->identifier().uuidString()), "https://go.example/id") << settingsText;
        EXPECT_EQ(lastBody().at("featureName"), "") << settingsText;
    }
}

TEST_F(RuntimeURLGenerator, AFailedAnswerShowsTheErrorAndKeepsTheEarlierLinkPublished)
{
    struct Case {
        const char* what;
        testsupport::ScriptedAnswer answer;
    };
    const std::vector<Case> cases{
        {"server error", {.status = 500, .body = R"({"url": "https://go.example/no"})"}},
        {"no url", {.status = 200, .body = R"({"link": "https://go.example/no"})"}},
        {"url not a text", {.status = 200, .body = R"({"url": 3})"}},
    };
    for (const auto& c : cases) {
        const auto node = generatorNode(R"({"publishedValueIdentifier": "kept"})");
        const auto manager = managerOf(node);
        answer({link("https://go.example/first"), c.answer});
        ASSERT_FALSE(cycle(*manager).failed) << c.what;
        const auto failed = cycle(*manager);
        EXPECT_TRUE(failed.failed) << c.what;
        EXPECT_TRUE(failed.error) << c.what;
        EXPECT_EQ(manager->state.get(), LoadableViewState::error) << c.what;
        EXPECT_FALSE(manager->link.get()) << c.what;
        EXPECT_EQ(published("kept"), "https://go.example/first") << c.what;
        EXPECT_EQ(
            events->count(SystemEventType::error, "Runtime URL Generator - Failed to get link: " + *failed.error), 1u)
            << c.what;
    }
    // On screen the error child shows.
    const auto node = generatorNode("{}");
    show({node});
    settle([&] { return shows("error"); });
    EXPECT_FALSE(shows("ready"));
}

TEST_F(RuntimeURLGenerator, TheBuilderFillsOnlyEmptyValues)
{
    answer({link("https://go.example/b")});
    const auto body = [&](bool builder) {
        std::optional<platform::ScopedAppIdentity> identity;
        if (builder)
            identity.emplace(platform::AppIdentity{.bundleIdentifier = RuntimeURLGeneratorManager::builderBundleIdentifier,
                .name = "VitraneApp", .version = "", .build = ""});
        EXPECT_FALSE(cycle(*managerOf(generatorNode("{}"))).failed);
        return lastBody();
    };
    package->hostDevicePMID = "";
    Store store = package->store();
    store.storeNumber = "";
    package->setStore(store);
    const auto filled = body(true);
    EXPECT_EQ(filled.at("featureName"), "demoHandoff");
    EXPECT_EQ(filled.at("pmid"), "Brellan13_4");
    EXPECT_EQ(filled.at("storeNumber"), "R123");
    EXPECT_EQ(filled.at("serialNumber"), "ABCD12345");
    EXPECT_EQ(server.requests(generatorPath).back().header("X-Vastel-Client-Store-Number"), "R123");
    const auto outside = body(false);
    EXPECT_EQ(outside.at("featureName"), "");
    EXPECT_EQ(outside.at("pmid"), "");
    EXPECT_EQ(outside.at("storeNumber"), "");
    EXPECT_EQ(outside.at("serialNumber"), "");

    package->hostDevicePMID = "PMID9";
    store.storeNumber = "R777";
    package->setStore(store);
    std::optional<platform::ScopedAppIdentity> identity;
    identity.emplace(platform::AppIdentity{.bundleIdentifier = RuntimeURLGeneratorManager::builderBundleIdentifier,
        .name = "VitraneApp", .version = "", .build = ""});
    EXPECT_FALSE(cycle(*managerOf(generatorNode(R"({"featureName": "own"})"))).failed);
    const auto kept = lastBody();
    EXPECT_EQ(kept.at("featureName"), "own");
    EXPECT_EQ(kept.at("pmid"), "PMID9");
    EXPECT_EQ(kept.at("storeNumber"), "R777");
    EXPECT_EQ(kept.at("serialNumber"), "ABCD12345");
}

TEST_F(RuntimeURLGenerator, AOneChildNodeShowsABlankNodeUnlessReadyAndLeavingForgetsTheLink)
{
    testsupport::ScriptedAnswer heldLink = link("https://go.example/one");
    heldLink.held = true;
    answer({heldLink});
    const auto node = generatorNode("{}", {generatorChild("ready")});
    show({node});
    const auto manager = RuntimeURLGeneratorManager::registered(node->statePropertyKey());
    ASSERT_TRUE(manager);
    ASSERT_TRUE(server.waitForRequests(1, generatorPath));
    EXPECT_EQ(manager->state.get(), LoadableViewState::loading);
    EXPECT_FALSE(shows("ready"));
    EXPECT_FALSE(shows("loading"));
    server.release("POST", generatorPath);
    settle([&] { return shows("ready"); });
    EXPECT_EQ(manager->link.get(), std::optional<std::string>("https://go.example/one"));

    // Off screen: loading and no link.
    page->setViews({});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host));
    EXPECT_FALSE(shows("ready"));
    EXPECT_EQ(manager->state.get(), LoadableViewState::loading);
    EXPECT_FALSE(manager->link.get());

    server.script("POST", generatorPath, testsupport::ScriptedAnswer{.status = 500});
    show({node});
    settle([&] { return manager->state.get() == LoadableViewState::error; });
    EXPECT_FALSE(shows("ready"));
    EXPECT_FALSE(shows("error"));
}

TEST_F(RuntimeURLGenerator, ClosingAPackageDropsOnlyItsManagersAndBuildsShareTheFirst)
{
    const auto node = generatorNode("{}");
    const auto first = provider->customView(node, settings, nullptr);
    const auto manager = RuntimeURLGeneratorManager::registered(node->statePropertyKey());
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->provider(), provider);
    EXPECT_EQ(manager->package(), package);
    EXPECT_EQ(manager->network(), network);
    const auto later = PackageContentProvider::make(package, std::nullopt, std::nullopt, network);
    later->customView(node, settings, nullptr);
    EXPECT_EQ(RuntimeURLGeneratorManager::registered(node->statePropertyKey()), manager);
    EXPECT_EQ(manager->provider(), provider);

    const auto other = Package::make();
    const auto otherNode = generatorNode("{}");
    PackageContentProvider::make(other, std::nullopt, std::nullopt, network)->customView(otherNode, settings, nullptr);
    ASSERT_TRUE(RuntimeURLGeneratorManager::registered(otherNode->statePropertyKey()));

    package->close();
    EXPECT_FALSE(RuntimeURLGeneratorManager::registered(node->statePropertyKey()));
    EXPECT_TRUE(RuntimeURLGeneratorManager::registered(otherNode->statePropertyKey()));
    other->close();
    EXPECT_FALSE(RuntimeURLGeneratorManager::registered(otherNode->statePropertyKey()));
}

TEST_F(RuntimeURLGenerator, WithoutARequestManagerTheCycleFails)
{
    const auto node = generatorNode("{}");
    const auto manager = RuntimeURLGeneratorManager::shared(package, nullptr, node, provider);
    const auto outcome = cycle(*manager);
    EXPECT_TRUE(outcome.failed);
    EXPECT_TRUE(outcome.error);
    EXPECT_EQ(manager->state.get(), LoadableViewState::error);
    EXPECT_FALSE(manager->link.get());
    testsupport::drainMainLoop();
    EXPECT_TRUE(server.requests(generatorPath).empty());
}
