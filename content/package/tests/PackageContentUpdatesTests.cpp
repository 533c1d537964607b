#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "content/backend/NetworkRequestManager.h"
#include "content/builder/BuilderDataLists.h"
#include "content/builder/PackageContentFetching.h"
#include "content/dataservices/SystemDataService.h"
#include "content/files/JSONCoding.h"
#include "content/model/QuelmProject.h"
#include "content/package/Package.h"
#include "content/package/PackageContentServices.h"
#include "content/package/RuntimePreviewSettings.h"
#include "content/package/tests/CatalogueServer.h"
#include "content/package/tests/PackageTestFolder.h"
#include "content/pages/Page.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/Log.h"
#include "testsupport/MainLoop.h"

using namespace vitrane::core;
namespace fs = std::filesystem;

namespace {

// The binding browser service as the package sees it: remembers each call; the test finishes a
// fetch by running its completion.
class RecordingBindingBrowser final : public BindingBrowserServicing {
public:
    struct Fetch {
        std::vector<Country> countries;
        bool asPreview = false;
        std::optional<std::vector<std::string>> filterKeys;
        bool shouldIncludeAccessories = false;
        bool shouldIncludeAssets = false;
        Completion completion;
    };
    struct RawContent {
        std::vector<QVXContentResponse> responses;
        bool merging = false;
        bool shouldDownloadAssets = true;
        bool isFreshContent = false;
    };

    void fetchPackageContent(const std::shared_ptr<Package>&, std::vector<Country> countries, bool asPreview,
        std::optional<std::vector<std::string>> filterKeys, bool shouldIncludeAccessories, bool shouldIncludeAssets,
        std::shared_ptr<ActivityProgress>, Completion completion) override
    {
        fetches.push_back({std::move(countries), asPreview, std::move(filterKeys), shouldIncludeAccessories,
            shouldIncludeAssets, std::move(completion)});
    }
    void handleRawContent(const std::shared_ptr<Package>&, std::vector<Country>,
        std::vector<QVXContentResponse> contentData, bool merging, bool shouldDownloadAssets, bool isFreshContent,
        std::shared_ptr<ActivityProgress>, Completion completion) override
    {
        raw.push_back({std::move(contentData), merging, shouldDownloadAssets, isFreshContent});
        if (completion)
            completion();
    }

    std::vector<Fetch> fetches;
    std::vector<RawContent> raw;
};

class RecordingImageService final : public ImageServicing {
public:
    void fetchAssets(std::vector<ContentDataEntry> entries, const std::shared_ptr<Package>&, bool passedOn,
        Completion completion) override
    {
        fetched = std::move(entries);
        flag = passedOn;
        if (completion)
            completion();
    }
    std::vector<ContentDataEntry> fetched;
    bool flag = false;
};

ContentDataEntry textEntry(const std::string& identifier, const std::string& value, bool dynamic = false)
{
    return ContentDataEntry("public.plain-text", identifier, identifier, value, "", dynamic);
}

ContentDataDictionary dictionaryOf(const std::string& identifier, std::vector<ContentDataEntry> entries)
{
    ContentDataDictionary dictionary;
    dictionary.identifier = identifier;
    dictionary.entries = std::move(entries);
    return dictionary;
}

std::shared_ptr<ContentData> contentOf(std::vector<ContentDataEntry> entries)
{
    auto content = std::make_shared<ContentData>();
    content->loadData({dictionaryOf("products", std::move(entries))});
    return content;
}

QVXContentResponse responseFor(const std::string& locale, std::vector<ContentDataEntry> entries)
{
    QVXContentResponse response;
    response.locale = locale;
    response.products = {dictionaryOf("products", std::move(entries))};
    response.assetArchives = std::vector<QVXAssetArchive>{{"a.zip", "https://cdn.example/a.zip", "c"}};
    return response;
}

// A page whose nodes bind the given texts (content, and tokens when given).
std::shared_ptr<Page> pageBinding(
    const std::vector<std::string>& contents, const std::map<std::string, std::string>& tokens = {})
{
    std::string views;
    for (const auto& content : contents) {
        views += std::string(views.empty() ? "" : ",") + R"({"identifier":")" + foundation::UUID::random().uuidString()
            + R"(","viewType":"text","content":")" + content + "\"}";
    }
    if (!tokens.empty()) {
        std::string tokenText;
        for (const auto& [token, binding] : tokens)
            tokenText += std::string(tokenText.empty() ? "" : ",") + "\"" + token + "\":\"" + binding + "\"";
        views += std::string(views.empty() ? "" : ",") + R"({"identifier":")" + foundation::UUID::random().uuidString()
            + R"(","viewType":"text","tokens":{)" + tokenText + "}}";
    }
    auto page = Page::make(foundation::UUID::random());
    page->setEncodedViewData(R"({"identifier":")" + foundation::UUID::random().uuidString()
        + R"(","viewType":"stack","views":[)" + views + "]}");
    return page;
}

std::vector<std::string> sorted(std::vector<std::string> texts)
{
    std::ranges::sort(texts);
    return texts;
}

class PackageContentUpdateTest : public testing::Test {
protected:
    void SetUp() override
    {
        BindingBrowserServicing::setShared(browser_);
        ImageServicing::setShared(images_);
        package_->settings()->setQuelmProject(std::make_shared<QuelmProject>(
            DSGroup{1, "G"}, 7, "Spring", "", std::vector<std::string>{}, ProjectContentSource::quelm));
    }
    void TearDown() override
    {
        BindingBrowserServicing::setShared(nullptr);
        ImageServicing::setShared(nullptr);
    }

    std::shared_ptr<RecordingBindingBrowser> browser_ = std::make_shared<RecordingBindingBrowser>();
    std::shared_ptr<RecordingImageService> images_ = std::make_shared<RecordingImageService>();
    std::shared_ptr<Package> package_ = Package::make();
};

TEST_F(PackageContentUpdateTest, AnUpdateIsRefusedWithoutAProjectAndWhileAnotherRuns)
{
    using foundation::logging::Level;
    packagetests::PackageLog log;
    int completions = 0;

    package_->settings()->setQuelmProject(QuelmProject::empty());
    updateContentData(*package_, {Country::unitedStates()}, false, false, false, nullptr, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(package_->isUpdatingContent);
    EXPECT_TRUE(browser_->fetches.empty());

    package_->settings()->setQuelmProject(std::make_shared<QuelmProject>(
        DSGroup{1, "G"}, 7, "Spring", "", std::vector<std::string>{}, ProjectContentSource::quelm));
    updateContentData(*package_, {Country::unitedStates()}, true, true, true, nullptr, [&] { ++completions; });
    ASSERT_EQ(browser_->fetches.size(), 1U);
    EXPECT_TRUE(package_->isUpdatingContent);
    EXPECT_EQ(completions, 1);
    const auto& fetch = browser_->fetches.front();
    EXPECT_TRUE(fetch.filterKeys.has_value()); // a dynamic-only refresh names its keys
    EXPECT_TRUE(fetch.shouldIncludeAccessories);
    EXPECT_TRUE(fetch.shouldIncludeAssets);
    EXPECT_TRUE(fetch.asPreview);

    updateContentData(*package_, {Country::unitedStates()}, false, false, false, nullptr, [&] { ++completions; });
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(browser_->fetches.size(), 1U);
    EXPECT_EQ(log.lines(Level::warning),
        (std::vector<std::string>{"Quelm project not set", "Content update already in progress."}));

    // The service finishes on another thread: the flag and the completion come on the main thread.
    std::thread([&] { browser_->fetches.front().completion(); }).join();
    EXPECT_TRUE(package_->isUpdatingContent);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return completions == 3; }));
    EXPECT_FALSE(package_->isUpdatingContent);

    // A full refresh names no keys and asks for no accessories.
    updateContentData(*package_, {Country::unitedStates()}, false, false, false, nullptr);
    ASSERT_EQ(browser_->fetches.size(), 2U);
    EXPECT_FALSE(browser_->fetches.back().filterKeys.has_value());
    EXPECT_FALSE(browser_->fetches.back().shouldIncludeAccessories);
}

TEST_F(PackageContentUpdateTest, DynamicKeysComeFromBindingsByTheirLastComponent)
{
    package_->contentDataForAllLocales()["en_US"] = contentOf({textEntry("phone1.price", "1", true),
        textEntry("phone2.price", "2", true), textEntry("phone3.price", "3"), textEntry("phone1.name", "n", true)});

    struct Case {
        std::vector<std::string> contents;
        std::map<std::string, std::string> tokens;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases{
        {{"price"}, {}, {}},
        {{"product.price"}, {}, {"phone1.price", "phone2.price"}},
        {{"product.price", "offer.price"}, {}, {"phone1.price", "phone2.price"}},
        {{}, {{"{n}", "x.name"}}, {"phone1.name"}},
    };
    for (const auto& test : cases) {
        auto package = Package::make();
        package->contentDataForAllLocales()["en_US"] = package_->contentDataForAllLocales()["en_US"];
        package->addPages({pageBinding(test.contents, test.tokens)});
        EXPECT_EQ(sorted(package->allDynamicKeys()), test.keys) << (test.contents.empty() ? "" : test.contents.back());
    }

    // A dynamic entry of the local dictionaries counts without a binding.
    auto local = Package::make();
    local->applyLocallySourcedData({dictionaryOf("local", {textEntry("deal.value", "5", true)})});
    EXPECT_EQ(local->allDynamicKeys(), (std::vector<std::string>{"deal.value"}));
}

TEST_F(PackageContentUpdateTest, TheRequestNamesTheDynamicKeysAndKeepsTheSelections)
{
    RuntimePreviewSettingsTable::reset();
    package_->contentDataForAllLocales()["en_US"] = contentOf({textEntry("phone1.price", "1", true)});
    package_->addPages({pageBinding({"x.price"})});
    package_->setAccessories({Product{"Case", "MX1", "", "", ""}});

    const auto request = package_->contentRequest(true);
    EXPECT_EQ(request.filterKeys, (std::vector<std::string>{"phone1.price"}));
    EXPECT_EQ(request.accessories, (std::vector<std::string>{"MX1"}));
    EXPECT_EQ(request.packageId, package_->identifierString());
    EXPECT_TRUE(request.preview);
    EXPECT_EQ(request.geo, (std::vector<std::string>{"US"}));
    EXPECT_TRUE(RuntimePreviewSettingsTable::snapshot().contains(package_->identifier()));
}

TEST_F(PackageContentUpdateTest, BoundEntriesAndTheFamilyCodesTheyUse)
{
    const std::map<std::string, std::string> answers{{"/api/v1/products/hierarchy/US",
        R"({"geo":"US","products":[{"title":"class","value":"Phone","code":"P"},)"
        R"({"title":"class","value":"Pad","code":"D"}]})"}};
    packagetest::CatalogueServer server(answers);
    const auto& service = SystemDataService::shared();
    service->configure(
        NetworkRequestManager::make(std::make_shared<packagetest::CatalogueAdapter>(server.baseURL()), 20));
    BuilderDataLists(service).fetchProductHierarchy(Country::unitedStates());
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return !service->productFamilyDeviceTypesForUS()->empty(); }, std::chrono::seconds(20)));

    auto hero = textEntry("P.name", "hero");
    hero.customIdentifier = "hero";
    package_->contentDataForAllLocales()["en_US"]
        = contentOf({hero, textEntry("P.name", "phone"), textEntry("X.name", "other"), textEntry("D", "pad")});
    package_->addPages({pageBinding({"hero", "X.name", "missing", "D"})});

    const auto bound = boundContentEntries(*package_);
    ASSERT_EQ(bound.size(), 3U);
    EXPECT_EQ(bound[0].value, "phone"); // the entry under the bound entry's own identifier
    EXPECT_EQ(sorted(productFamilyCodesInUse(*package_)), (std::vector<std::string>{"D", "P"}));

    package_->settings()->setQuelmProject(QuelmProject::empty());
    EXPECT_TRUE(boundContentEntries(*package_).empty());
}

TEST_F(PackageContentUpdateTest, AssetsOfTheKeysAreFetchedOncePerEntry)
{
    auto pointer = textEntry("hero", "pointer", true);
    pointer.customIdentifier = "phone1.image";
    auto image = ContentDataEntry("public.image", "phone1.image", "phone1.image", "a.png", "", true);
    package_->contentDataForAllLocales()["en_US"] = contentOf({pointer, image, textEntry("phone1.name", "n")});
    package_->contentDataForAllLocales()["fr_FR"] = contentOf({image, textEntry("phone1.name", "n")});

    bool done = false;
    downloadAssetsForKeys(
        *package_, {"phone1.image", "phone1.name", "phone1.image", "none"}, false, true, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(images_->flag);
    EXPECT_EQ(images_->fetched, (std::vector<ContentDataEntry>{image, textEntry("phone1.name", "n")}));

    downloadAssetsForKeys(*package_, {"phone1.image", "phone1.name"}, true, false);
    EXPECT_EQ(images_->fetched, (std::vector<ContentDataEntry>{image}));
    EXPECT_FALSE(images_->flag);
}

TEST_F(PackageContentUpdateTest, MergingAndReplacingLocales)
{
    package_->contentDataForAllLocales()["en_US"]
        = contentOf({textEntry("price", "1", true), textEntry("name", "kept"), textEntry("title", "T")});
    package_->strings["title"] = "Own title";
    package_->contentDataForAllLocalesEncoded()["en_US"] = "{}";
    package_->contentDataForAllLocalesEncoded()["de_DE"] = "{}";

    // Merging: the dynamic entries go, new entries come in; a locale without content gets an
    // index but no dictionaries.
    auto merged = package_->updatePackageContent(
        {responseFor("en_US", {textEntry("price", "2", true)}), responseFor("fr_FR", {textEntry("prix", "3")})}, true);
    ASSERT_TRUE(merged.isCompleted());
    const auto english = package_->contentDataForAllLocales().at("en_US");
    EXPECT_EQ(english->entriesByID.at("price").value, "2");
    EXPECT_EQ(english->entriesByID.at("name").value, "kept");
    const auto french = package_->contentDataForAllLocales().at("fr_FR");
    EXPECT_TRUE(french->contentDataDictionaries.empty());
    EXPECT_EQ(french->entriesByID.at("prix").value, "3");
    EXPECT_FALSE(package_->contentDataForAllLocalesEncoded().contains("en_US"));
    EXPECT_EQ(package_->contentArchives().at("fr_FR").size(), 1U);

    // Replacing: the locale is made anew and its encoded copy dropped; a string already held stays.
    auto replaced = package_->updatePackageContent(
        {responseFor("de_DE", {textEntry("x", "y")}),
            responseFor("en_US", {textEntry("title", "Server title"), textEntry("subtitle", "New")})},
        false);
    ASSERT_TRUE(replaced.isCompleted());
    EXPECT_FALSE(package_->contentDataForAllLocalesEncoded().contains("de_DE"));
    EXPECT_FALSE(package_->contentDataForAllLocales().at("en_US")->entriesByID.contains("name"));
    EXPECT_EQ(package_->strings.at("title"), "Own title");
    EXPECT_EQ(package_->strings.at("subtitle"), "New");
}

TEST_F(PackageContentUpdateTest, ContentFromTheServicesTaskIsAppliedOnTheMainQueue)
{
    std::optional<foundation::Future<Package::Done>> applied;
    std::thread([&] {
        applied = package_->updatePackageContent({responseFor("it_IT", {textEntry("a", "b")})}, false);
    }).join();
    // Views read the maps on the main thread: nothing changes under them from the service's task.
    EXPECT_FALSE(package_->contentDataForAllLocales().contains("it_IT"));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return applied->isCompleted(); }));
    EXPECT_TRUE(package_->contentDataForAllLocales().contains("it_IT"));
}

TEST_F(PackageContentUpdateTest, ResponsesAreKeptBesideThePackageAndHandedToTheService)
{
    packagetests::TemporaryFolder folder;
    package_->url = folder.path() / "pkg";
    const auto dataFile = *package_->dataURL();
    const auto queryFile = *package_->queryURL();
    fs::create_directories(dataFile.parent_path());
    packagetests::writeText(dataFile, "old");
    // Another name for the old file: a reader holding it keeps reading the old bytes.
    fs::create_hard_link(dataFile, folder.path() / "held.json");

    const std::vector<QVXContentResponse> responses{responseFor("en_US", {textEntry("a", "b")})};
    auto request = package_->contentRequest(false);
    bool done = false;
    package_->applyContentResponses(responses, request, true, nullptr, [&] { done = true; });
    EXPECT_TRUE(done);

    EXPECT_EQ(packagetests::readText(folder.path() / "held.json"), "old");
    EXPECT_EQ(packagetests::readText(dataFile), encodeJSON(responses).value());
    const auto query = decodeJSON<QVXContentRequest>(packagetests::readText(queryFile));
    ASSERT_TRUE(query.isSuccess());
    EXPECT_EQ(query.value(), request);

    ASSERT_EQ(browser_->raw.size(), 1U);
    EXPECT_TRUE(browser_->raw[0].merging);
    EXPECT_FALSE(browser_->raw[0].shouldDownloadAssets);
    EXPECT_TRUE(browser_->raw[0].isFreshContent);
    EXPECT_EQ(browser_->raw[0].responses, responses);

    // Without a folder nothing is written, yet the service gets the responses.
    auto unsaved = Package::make();
    unsaved->applyContentResponses(responses, request, false, nullptr);
    ASSERT_EQ(browser_->raw.size(), 2U);
    EXPECT_EQ(browser_->raw[1].responses, responses);
}

} // namespace
