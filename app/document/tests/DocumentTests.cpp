// The open document over a copy of the example package and a launched lifecycle: the device and
// builder bindings, the web session's start and stop, the polling interval and the web-view lists.
#include <gtest/gtest.h>

#include <glib.h>

#include <fstream>

#include "app/configuration/Configuration.h"
#include "app/document/SelectedPageFile.h"
#include "app/folders/AppFolder.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/lifecycle/tests/QuietCollaborators.h"
#include "app/localization/LocalizationManager.h"
#include "app/ports/LifecyclePorts.h"
#include "app/program/ApplicationAssembly.h"
#include "app/session/Session.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "app/shell/tests/WebViewNodes.h"
#include "content/components/Component.h"
#include "content/package/RuntimePreviewSettings.h"
#include "content/pages/Page.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/secrets/SecretStore.h"
#include "testsupport/location/ScriptedLocationProvider.h"
#include "testsupport/logging/LogRecorder.h"
#include "testsupport/viewengine/SystemEventRecorder.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/WebViewInfo.h"
#include "webbridge/session/BaseResourcePath.h"
#include "webbridge/session/Session.h"
#include "webbridge/views/WKWebView.h"

using namespace vitrane::app;
using vitrane::core::Product;
namespace fs = std::filesystem;
namespace ui = vitrane::ui;

namespace {

// What the document asks of the web session.
struct WebSessionCalls final : LifecycleWebContent {
    std::vector<std::string> calls;
    void startSession(const std::string& address, const std::string& locale) override
    {
        calls.push_back("start " + address + " " + locale);
    }
    void stopAndCleanup() override { calls.push_back("stop"); }
};

Product product(std::string name, std::string partNumber, std::string code)
{
    return Product{std::move(name), std::move(partNumber), code + ".class", code + ".sub", code + ".ppn"};
}

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class DocumentConfiguration : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto collaborators = vitrane::app::quietCollaborators(standard_, group_, temp_.path());
        collaborators.packagesFolder = [this] { return temp_.path() / "packages"; };
        collaborators.installedPackageURL = [] { return std::optional<fs::path>(); };
        collaborators.locationProvider = std::make_shared<testsupport::ScriptedLocationProvider>();
        collaborators.signKitManager = web_;
        collaborators.makeConfiguration = [this](std::function<void(EnvironmentType)> setEnvironment) {
            Configuration::Settings settings;
            settings.packagesFolder = temp_.path() / "packages";
            settings.defaults = standard_;
            settings.profileCheck = [] { return Configuration::Profiles{}; };
            settings.setEnvironment = std::move(setEnvironment);
            return std::make_shared<Configuration>(std::move(settings));
        };
        lifecycle_ = ApplicationAssembly::launchLifecycle(std::move(collaborators));
        lifecycle_->cancelAllSequences();
        testsupport::drainMainLoop();
        folder_ = shelltests::copyExamplePackage(temp_.path());
        // Only what the document sends: the launch's own events are behind us.
        events_.reset();
        events_ = testsupport::SystemEventRecorder::install();
    }
    void TearDown() override
    {
        if (document_)
            document_->close();
        lifecycle_->cancelAllSequences();
        lifecycle_.reset();
        testsupport::drainMainLoop();
    }

    // Opens the copy, with prices left alone.
    std::shared_ptr<Document> open(Document::Collaborators collaborators = {})
    {
        if (!collaborators.loadPricing)
            collaborators.loadPricing
                = [](LifecycleContext&, const std::shared_ptr<vitrane::core::Package>&, Document::PricingCompletion) {};
        document_ = shelltests::openDocument(folder_, std::move(collaborators));
        return document_;
    }
    std::vector<std::string> errorEvents() const
    {
        std::vector<std::string> texts;
        for (const auto& event : events_->events())
            if (event.eventType == ui::SystemEventType::error && !isReachabilityEvent(event.message))
                texts.push_back(event.message);
        return texts;
    }
    // The launched lifecycle's health check answers whenever it does; it is not the document's.
    static bool isReachabilityEvent(const std::string& message) { return message == "No server connectivity"; }
    Session& session() const { return *lifecycle_->session(); }
    fs::path sideFile(std::string_view extension) const { return packageSideFile(folder_, extension); }

    testsupport::TempFolder temp_{"shell-document"};
    std::shared_ptr<platform::UserDefaults> standard_
        = std::make_shared<platform::UserDefaults>("standard", temp_.path() / "defaults");
    std::shared_ptr<platform::UserDefaults> group_
        = std::make_shared<platform::UserDefaults>(std::string(applicationGroupIdentifier), temp_.path() / "defaults");
    std::shared_ptr<WebSessionCalls> web_ = std::make_shared<WebSessionCalls>();
    std::shared_ptr<Lifecycle> lifecycle_;
    std::shared_ptr<testsupport::SystemEventRecorder> events_ = testsupport::SystemEventRecorder::install();
    fs::path folder_;
    std::shared_ptr<Document> document_;
};

} // namespace

TEST_F(DocumentConfiguration, AFolderThatIsNoPackageGivesNoDocumentAndOneErrorEvent)
{
    fs::create_directories(temp_.path() / "Empty.qvpkg");
    EXPECT_EQ(shelltests::openDocument(temp_.path() / "Empty.qvpkg", {}), nullptr);
    const auto errors = errorEvents();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Document initialization failed with error : ", 0), 0u) << errors[0];
}

TEST_F(DocumentConfiguration, TheDeviceBindingMapsProductsAndTakesStoreAndLocaleAlsoInADirectPreviewLoad)
{
    struct Case {
        const char* name;
        bool builderPreview;
        bool directLoad;
        bool hasStore;
        std::optional<std::string> locale;
    };
    for (const auto& c :
        {Case{"device", false, false, true, "fr_CA"}, Case{"direct preview load", true, true, true, "fr_CA"},
            Case{"no store, no locale", false, false, false, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        c.builderPreview ? lifecycle_->mode().builderPreviewEntered() : lifecycle_->mode().builderPreviewLeft();
        c.directLoad ? lifecycle_->mode().directPackageLoadStarted() : lifecycle_->mode().directPackageLoadEnded();
        session().setBootstrappedHeroProducts(std::vector<Product>{product("Phone", "MPN-1", "H")});
        session().setBootstrappedAccessoryProducts(std::vector<Product>{product("Case", "ACC-1", "A")});
        auto store = vitrane::core::Store::empty();
        store.storeNumber = "R555";
        store.defaultLocale = "en_CA";
        store.supportedLocales = {"en_CA", "fr_CA"};
        session().setBootstrappedStore(c.hasStore ? std::optional(store) : std::nullopt);
        session().setBootstrappedLocale(c.locale);
        const auto before = events_->events().size();

        const auto document = open();
        ASSERT_TRUE(document);
        web_->calls.clear();
        const auto storeBefore = document->package()->store().storeNumber;
        document->configure(*lifecycle_, false);
        const auto& package = *document->package();
        EXPECT_EQ(package.heroProducts(), (std::vector<Product>{Product{"", "MPN-1", "H.class", "H.sub", "H.ppn"}}));
        EXPECT_EQ(package.accessories(), (std::vector<Product>{Product{"", "ACC-1", "", "", ""}}));
        EXPECT_EQ(package.store().storeNumber, c.hasStore ? "R555" : storeBefore);
        EXPECT_EQ(package.currentLocale(), c.locale.value_or(LocalizationManager::currentLocaleIdentifier()));
        EXPECT_FALSE(document->selectedPage());
        std::vector<std::string> sent;
        for (auto i = before; i < events_->events().size(); ++i)
            if (!isReachabilityEvent(events_->events()[i].message))
                sent.push_back(events_->events()[i].message);
        EXPECT_EQ(
            sent, c.hasStore ? std::vector<std::string>{} : std::vector<std::string>{"Can't set store for package"});
        EXPECT_EQ(web_->calls,
            std::vector<std::string>{"start file://" + fs::absolute(folder_).string() + " " + package.currentLocale()});
        document->close();
        EXPECT_EQ(web_->calls.back(), "stop");
        document_.reset();
    }
}

// The web session reads its package folder back from the address it is started with: a folder
// named with what an address reserves (a blank, "%", "#", "?") is still that folder.
TEST_F(DocumentConfiguration, TheWebSessionStartsWithAnAddressThatNamesThePackageFolder)
{
    const fs::path odd = temp_.path() / "Example %41 #1 ?x.qvpkg";
    fs::rename(folder_, odd);
    folder_ = odd;
    const auto document = open();
    ASSERT_TRUE(document);
    web_->calls.clear();
    document->configure(*lifecycle_, false);
    ASSERT_EQ(web_->calls.size(), 1u);
    const std::string prefix = "start ";
    const std::string suffix = " " + document->package()->currentLocale();
    const std::string& call = web_->calls.front();
    ASSERT_TRUE(call.starts_with(prefix) && call.ends_with(suffix)) << call;
    const std::string address = call.substr(prefix.size(), call.size() - prefix.size() - suffix.size());
    gchar* named = g_filename_from_uri(address.c_str(), nullptr, nullptr);
    ASSERT_TRUE(named) << address;
    EXPECT_EQ(fs::path(named), fs::absolute(odd)) << address;
    g_free(named);
    EXPECT_EQ(vitrane::webbridge::resourceFolder(address), fs::absolute(odd));
}

TEST_F(DocumentConfiguration, TheBuilderBindingPrefersAppliedSettingsAndReadsTheSelectedPage)
{
    lifecycle_->mode().builderPreviewEntered();
    lifecycle_->mode().directPackageLoadEnded();
    const auto page = foundation::UUID::random();

    // The side files: the example's settings (store C101) and the selected page.
    writeText(sideFile("spage"), SelectedPageFile::encode(page));
    auto document = open();
    ASSERT_TRUE(document);
    document->configure(*lifecycle_, false);
    EXPECT_EQ(document->package()->store().storeNumber, "C101");
    EXPECT_EQ(document->selectedPage(), page);
    EXPECT_TRUE(errorEvents().empty()) << errorEvents().front();
    document->close();

    // Settings the builder applied win over the file; they disable the attract loop, which ends the
    // simulator; an undecodable page file selects nothing.
    vitrane::core::RuntimePreviewSettings applied(*document->package());
    applied.store.storeNumber = "APPLIED-1";
    applied.isAttractLoopDisabled = true;
    lifecycle_->simulatorStatusChanged(true);
    writeText(sideFile("spage"), "\"not a page\"");
    Document::Collaborators withApplied;
    withApplied.appliedRuntimePreviewSettings = [applied] { return applied; };
    document = open(withApplied);
    ASSERT_TRUE(document);
    document->configure(*lifecycle_, false);
    EXPECT_EQ(document->package()->store().storeNumber, "APPLIED-1");
    EXPECT_FALSE(lifecycle_->isActiveBuilderSimulator());
    EXPECT_FALSE(document->selectedPage());
    EXPECT_EQ(errorEvents(),
        std::vector<std::string>{
            "Can't decode the selected page settings for " + document->package()->identifierString()});
    document->close();

    // Without applied settings an unreadable file sends its event and leaves the package's own.
    fs::remove(sideFile("rtps"));
    document = open();
    ASSERT_TRUE(document);
    document->configure(*lifecycle_, false);
    const auto errors = errorEvents();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[1], "Can't get the runtime preview settings for " + document->package()->identifierString());
    document->close();

    // A builder that selected no page leaves no file: nothing is selected, and that is no error.
    fs::remove(sideFile("spage"));
    document = open();
    ASSERT_TRUE(document);
    document->configure(*lifecycle_, false);
    EXPECT_FALSE(document->selectedPage());
    EXPECT_EQ(errorEvents().size(), 4u) << "only the missing runtime preview settings";
    EXPECT_EQ(
        errorEvents().back(), "Can't get the runtime preview settings for " + document->package()->identifierString());
}

TEST_F(DocumentConfiguration, ThePollingIntervalFollowsTheConfigurationUntilClosed)
{
    const auto document = open();
    ASSERT_TRUE(document);
    document->configure(*lifecycle_, false);
    EXPECT_EQ(document->package()->personalizedComparePollingInterval, 15);
    EXPECT_TRUE(document->isObservingConfiguration());

    const auto setInterval = [this](double seconds) {
        std::atomic<bool> stored{false};
        lifecycle_->configuration()->saveServerConfiguration(
            {{"PersonalizedComparePollingInterval", PropertyListValue(seconds)}}, "1", [&](bool) { stored = true; });
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return stored.load(); }));
        platform::NotificationCenter::defaultCenter().post(std::string(Document::configurationDidChangeNotification));
        testsupport::drainMainLoop();
    };
    setInterval(30);
    EXPECT_EQ(document->package()->personalizedComparePollingInterval, 30);

    document->close();
    EXPECT_FALSE(document->isObservingConfiguration());
    setInterval(45);
    EXPECT_EQ(document->package()->personalizedComparePollingInterval, 30);
    document_.reset();
}

TEST_F(DocumentConfiguration, PricesLoadedReportTheFeedAndRefreshTheContent)
{
    int refreshes = 0;
    const auto observer = platform::NotificationCenter::defaultCenter().observe(
        std::string(vitrane::core::Package::contentRefreshedNotification), {}, std::nullopt,
        [&](const platform::Notification&) { ++refreshes; });
    std::vector<Document::PricingCompletion> pending;
    Document::Collaborators collaborators;
    collaborators.loadPricing
        = [&](LifecycleContext&, const std::shared_ptr<vitrane::core::Package>&,
              Document::PricingCompletion completion) { pending.push_back(std::move(completion)); };
    const auto document = open(collaborators);
    ASSERT_TRUE(document);
    document->configure(*lifecycle_, false);
    EXPECT_TRUE(pending.empty());
    document->configure(*lifecycle_, true);
    ASSERT_EQ(pending.size(), 1u);
    pending[0](Document::Outcome::failure(foundation::AnyError(std::string("offline"))));
    EXPECT_EQ(refreshes, 0);
    pending[0](Document::Outcome::success({}));
    EXPECT_EQ(refreshes, 1);
    const auto messages = events_->messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2].rfind("Dynamic feed load error: ", 0), 0u);
    EXPECT_EQ(messages.back(), "Dynamic feed loaded successfully");
}

namespace {

// A web-view node under the key "web" whose own preload flag is off, with a variation setting it
// under a condition that holds or not.
std::shared_ptr<ui::ViewData> webNode(std::optional<bool> variationHolds, bool ownFlag = false)
{
    auto node = std::make_shared<ui::ViewData>(ui::ViewType::localWebView);
    node->setViewKey("web");
    ui::WebViewInfo info("", "base", "/base");
    info.preLoadsWebContent = ownFlag;
    node->setWebViewInfo(info);
    if (variationHolds) {
        auto variant = std::make_shared<ui::ViewData>(ui::ViewType::localWebView);
        ui::WebViewInfo preloading("", "variant", "/variant");
        preloading.preLoadsWebContent = true;
        variant->setWebViewInfo(preloading);
        node->setVariations({ui::ViewDataVariation(
            "preload", *variationHolds ? ui::Condition::any() : ui::Condition::never(), variant)});
    }
    return node;
}

} // namespace

TEST_F(DocumentConfiguration, PreloadingFollowsTheVariationThatAppliesAndCountsAreLogged)
{
    const auto document = open();
    ASSERT_TRUE(document);
    const auto& package = *document->package();
    const auto provider = vitrane::core::PackageContentProvider::make(document->package());
    // The example's own web page aside, a package without web views.
    for (const auto& page : package.pages())
        shelltests::removeWebViewNodes(page->decodedViewData());
    {
        testsupport::LogRecorder log;
        EXPECT_TRUE(Document::allPreLoadableWebViews(package, *provider->contentProvider()).empty());
        EXPECT_TRUE(Document::allWebViews(package, *provider->contentProvider()).empty());
        EXPECT_TRUE(Document::createWKWebViews({}, *provider->contentProvider(), false).empty());
        EXPECT_EQ(log.messages(foundation::logging::Level::debug),
            (std::vector<std::string>{"Web: allPreLoadableWebViews count=0", "SignKit: allWebViews count=0"}));
    }

    const auto applying = webNode(true);
    const auto notApplying = webNode(false);
    const auto own = webNode(std::nullopt, true);
    const auto root = package.pages().front()->decodedViewData();
    ASSERT_TRUE(root);
    auto children = root->children(ui::ViewData::ChildList::views);
    children.insert(children.end(), {applying, notApplying, own});
    root->setChildren(ui::ViewData::ChildList::views, children);

    testsupport::LogRecorder log;
    const auto preloadable = Document::allPreLoadableWebViews(package, *provider->contentProvider());
    EXPECT_EQ(preloadable, (std::vector<std::shared_ptr<ui::ViewData>>{applying, own}));
    EXPECT_EQ(Document::allWebViews(package, *provider->contentProvider()),
        (std::vector<std::shared_ptr<ui::ViewData>>{applying, notApplying, own}));
    EXPECT_EQ(log.messages(foundation::logging::Level::debug),
        (std::vector<std::string>{"Web: allPreLoadableWebViews count=2", "SignKit: allWebViews count=3"}));
}

TEST_F(DocumentConfiguration, TreesAreDecodedToFindWebViewsOnlyWhenTheirBytesCanHoldOne)
{
    const auto document = open();
    ASSERT_TRUE(document);
    const auto& package = *document->package();
    const auto provider = vitrane::core::PackageContentProvider::make(document->package());
    const auto source = provider->contentProvider();
    const std::string plain = R"({"viewType":"vstack","views":[{"viewType":"text"},{"viewType":"image"}]})";
    for (const auto& page : package.pages())
        page->setEncodedViewData(plain);
    for (const auto& component : package.allComponents())
        component->setEncodedViewData(plain);
    ASSERT_FALSE(package.pages().empty());
    const auto& first = package.pages().front();

    // Bytes that cannot name a web view are not decoded (the page is when it is shown).
    EXPECT_TRUE(Document::allWebViews(package, *source).empty());
    EXPECT_FALSE(first->hasDecodedViewData());

    // Bytes naming one, plainly or through an escape, are; so is a tree decoded already.
    for (const std::string type : {"localWebView", "localWeb\\u0056iew"}) {
        first->setEncodedViewData(
            R"({"viewType":"vstack","views":[{"viewType":"text"},{"viewType":"vstack","views":[{"viewType":")" + type
            + R"("}]}]})");
        const auto found = Document::allWebViews(package, *source);
        ASSERT_EQ(found.size(), 1u) << type;
        EXPECT_EQ(found.front()->viewType(), ui::ViewType::localWebView);
        EXPECT_TRUE(first->hasDecodedViewData());
    }
    first->setEncodedViewData(plain);
    const auto root = first->decodedViewData();
    root->setChildren(ui::ViewData::ChildList::views, {webNode(std::nullopt, true)});
    EXPECT_EQ(Document::allWebViews(package, *source).size(), 1u);
}

TEST_F(DocumentConfiguration, CreatingTheWebViewsTwiceGivesTheSameWebViews)
{
    const auto document = open();
    ASSERT_TRUE(document);
    const auto provider = vitrane::core::PackageContentProvider::make(document->package());
    for (const auto& page : document->package()->pages())
        shelltests::removeWebViewNodes(page->decodedViewData());
    const auto root = document->package()->pages().front()->decodedViewData();
    ASSERT_TRUE(root);
    const auto preloading = webNode(std::nullopt, true);
    auto children = root->children(ui::ViewData::ChildList::views);
    children.insert(children.end(), {preloading, webNode(false)});
    root->setChildren(ui::ViewData::ChildList::views, children);

    vitrane::webbridge::Session session;
    session.startAndConfigureSession(vitrane::webbridge::SKConfiguration{
        .baseResourcePath = "file://" + fs::absolute(folder_).string(),
        .preferredIndexFileDirectory = std::string("en_CA"),
        .scriptName = "SignKit",
        .scheme = "signkit",
    });
    const auto nodes = Document::allPreLoadableWebViews(*document->package(), *provider->contentProvider());
    ASSERT_EQ(nodes.size(), 1u);
    const auto first = Document::createWKWebViews(nodes, *provider->contentProvider(), false, &session);
    const auto second
        = Document::createWKWebViews(Document::allWebViews(*document->package(), *provider->contentProvider()),
            *provider->contentProvider(), false, &session);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(second, first);
    EXPECT_EQ(session.wkWebView(preloading->identifier()), first.front());
    session.stopSession();
    testsupport::drainMainLoop();
}

TEST_F(DocumentConfiguration, TheUserInterfaceTestLaunchTakesItsOneProductFromTheCodeTable)
{
    const auto table = temp_.path() / "codes.plist";
    writeText(table, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>D1</key><dict><key>CustomSubClassCode</key><string>SUB-7</string><key>CustomPPNCode</key><string>PPN-7</string></dict>
<key>D2</key><dict><key>CustomSubClassCode</key><integer>7</integer></dict>
</dict></plist>)");
    session().setBootstrappedHeroProducts(std::vector<Product>{product("Phone", "MPN-1", "H")});
    standard_->set(std::string(Document::uiTestArgument), true);
    standard_->set("heroProductCode", "file://" + table.string());

    struct Case {
        std::optional<std::string> device;
        Product expected;
    };
    for (const auto& c : {Case{"D1", Product{"", "", "brellan", "SUB-7", "PPN-7"}},
             Case{"D2", Product{"", "", "brellan", "", ""}}, Case{std::nullopt, Product{"", "", "brellan", "", ""}}}) {
        SCOPED_TRACE(c.device.value_or("no device"));
        if (c.device)
            standard_->set("device", *c.device);
        else
            standard_->removeObject("device");
        const auto document = open();
        ASSERT_TRUE(document);
        document->configure(*lifecycle_, false);
        EXPECT_EQ(document->package()->heroProducts(), std::vector<Product>{c.expected});
        document->close();
        document_.reset();
    }
}
