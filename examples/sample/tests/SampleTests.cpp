#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>

#include <sys/resource.h>
#include <time.h>

#include "examples/sample/ContentIndex.h"
#include "examples/sample/FolderContentProvider.h"
#include "examples/sample/PageDisplay.h"
#include "examples/sample/SamplePackage.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/actions/ContentAction.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::examples;
namespace fs = std::filesystem;
using vitrane::ui::ContentImage;
using vitrane::ui::ViewData;
using vitrane::ui::ViewType;

namespace {

void write(const fs::path& file, std::string_view text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A copy of the sample package that a test may spoil.
fs::path copyOfShowroom(const testsupport::TempFolder& folder)
{
    const auto copy = folder.path() / "Showroom.qvpkg";
    fs::copy(showroomPackageFolder(), copy, fs::copy_options::recursive);
    return copy;
}

const ViewData blank(ViewType::text);

} // namespace

TEST(SamplePackage, ListsThePagesInTheirOrderAndEveryPageDecodesWithItsBindingsResolved)
{
    auto package = SamplePackage::open(showroomPackageFolder());
    ASSERT_TRUE(package.isSuccess()) << package.error().text();
    std::vector<std::string> names;
    for (const auto& page : package.value().pages())
        names.push_back(page.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Home", "Cards", "About"}));
    EXPECT_EQ(package.value().page("Cards"), &package.value().pages()[1]);
    EXPECT_EQ(package.value().page("9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c60"), &package.value().pages()[2]);
    EXPECT_EQ(package.value().page("Nowhere"), nullptr);

    // Every node's binding reaches an entry, and every picture but the one left out on purpose
    // is in the package: a typo in the sample shows here, not as an empty spot on screen.
    auto provider = FolderContentProvider::make(package.value());
    std::set<std::string> bindings;
    for (const auto& page : package.value().pages()) {
        const auto display = displayPage(page, provider);
        ASSERT_FALSE(display.error) << *display.error;
        int bound = 0;
        display.root->visitDescendants([&](ViewData& node) {
            if (node.viewType() != ViewType::text && node.viewType() != ViewType::image)
                return;
            ++bound;
            bindings.insert(node.content());
            EXPECT_TRUE(provider->hasContent(node.content(), node)) << page.name << ": " << node.content();
            if (node.viewType() == ViewType::image && node.content() != "home.missing") {
                EXPECT_FALSE(provider->image(node.content(), node, {}).isPlaceholder()) << node.content();
            }
        });
        EXPECT_GE(bound, 2) << page.name;
    }
    // And every entry of the content data is shown somewhere (a subtree that failed to decode
    // would leave its entries unused).
    const auto content = readTextFile(package.value().contentDataFile("en_US"));
    ASSERT_TRUE(content.isSuccess());
    EXPECT_EQ(bindings.size(), ContentIndex::decode(content.value()).value().size());
}

TEST(SamplePackage, ABrokenPageShowsAnErrorPageNamingTheFileAndTheReason)
{
    testsupport::TempFolder folder;
    const auto packageFolder = copyOfShowroom(folder);
    auto package = SamplePackage::open(packageFolder);
    ASSERT_TRUE(package.isSuccess());
    const SamplePage& cards = *package.value().page("Cards");
    const auto provider = FolderContentProvider::make(package.value());

    const struct {
        const char* name;
        const char* viewData; // null: no file
        const char* reason;
    } cases[] = {
        {"cut short", "{\"viewType\": \"vstack\", \"views\": [", "not valid JSON"},
        {"not an object", "[1, 2]", "Expected"},
        {"missing", nullptr, "No such file"},
    };
    for (const auto& c : cases) {
        fs::remove(cards.viewDataFile());
        if (c.viewData)
            write(cards.viewDataFile(), c.viewData);
        const auto display = displayPage(cards, provider);
        ASSERT_TRUE(display.error) << c.name;
        EXPECT_EQ(display.root, nullptr);
        EXPECT_NE(display.error->find(cards.viewDataFile().string()), std::string::npos) << *display.error;
        EXPECT_NE(display.error->find(c.reason), std::string::npos) << c.name << ": " << *display.error;

        platform::ui::ViewHost host(display.view, {1024, 768});
        const auto file = host.frame("errorFile");
        const auto reason = host.frame("errorReason");
        ASSERT_TRUE(file && reason) << c.name;
        EXPECT_GT(file->width(), 100);
        EXPECT_GT(reason->minY(), file->minY());
        EXPECT_NE(host.description().find(cards.viewDataFile().string()), std::string::npos);
    }
}

namespace {

// A page of `count` text nodes under one stack, written as it is made (the test never holds it).
void writeTextPage(const fs::path& file, std::size_t count, std::size_t textBytes = 11)
{
    std::ofstream out(file, std::ios::binary);
    out << R"({"viewType": "vstack", "views": [)";
    const std::string text(textBytes, 'x');
    for (std::size_t i = 1; i < count; ++i)
        out << (i > 1 ? "," : "") << R"({"viewType": "text", "text": ")" << text << "\"}";
    out << "]}";
}

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The time this thread has run: a refusal's cost, whatever else the machine is doing.
std::chrono::nanoseconds threadCpuTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

TEST(SamplePackage, PagesPastTheLimitsAreRefusedQuicklyWithAnErrorPage)
{
    testsupport::TempFolder folder;
    const auto packageFolder = copyOfShowroom(folder);
    auto package = SamplePackage::open(packageFolder);
    ASSERT_TRUE(package.isSuccess());
    const SamplePage& cards = *package.value().page("Cards");
    const auto provider = FolderContentProvider::make(package.value());

    const struct {
        const char* name;
        std::size_t nodes;
        std::size_t textBytes;
        const char* reason; // null: the page shows
    } cases[] = {
        {"a million nodes (34 MB)", 1'000'000, 11, "bytes; at most"},
        {"60,000 nodes", 60'000, 1, "more than 50000 views"},
        {"a text of 2 MiB", 2, 2 << 20, "a text of 2097152 bytes"},
        {"2,000 nodes", 2'000, 11, nullptr},
    };
    for (const auto& c : cases) {
        writeTextPage(cards.viewDataFile(), c.nodes, c.textBytes);
        const long peakBefore = peakResidentKiB();
        const auto started = threadCpuTime();
        const auto display = displayPage(cards, provider);
        const auto took = threadCpuTime() - started;
        if (!c.reason) {
            ASSERT_FALSE(display.error) << c.name << ": " << *display.error;
            ASSERT_NE(display.root, nullptr);
            EXPECT_EQ(display.root->childCount(), c.nodes - 1);
            continue;
        }
        ASSERT_TRUE(display.error) << c.name;
        EXPECT_EQ(display.root, nullptr);
        EXPECT_NE(display.error->find(c.reason), std::string::npos) << c.name << ": " << *display.error;
        // Refused before the page is held: no more time or memory than reading a few MB takes.
        EXPECT_LT(took, std::chrono::seconds(3)) << c.name;
        EXPECT_LT(peakResidentKiB() - peakBefore, 200 * 1024) << c.name;
        platform::ui::ViewHost host(display.view, {1024, 768});
        EXPECT_TRUE(host.frame("errorReason")) << c.name;
    }
}

TEST(SamplePackage, PackagesAndPagesThatCannotBeFoundGiveErrorPagesThatSaySo)
{
    testsupport::TempFolder folder;
    const auto packageFolder = copyOfShowroom(folder);

    auto missingPage = displayPackagePage(packageFolder, std::string("Nowhere"), "en_US");
    ASSERT_TRUE(missingPage.error);
    EXPECT_NE(missingPage.error->find("There is no page named \"Nowhere\". The pages are: Home, Cards, About."),
        std::string::npos)
        << *missingPage.error;

    const auto start = displayPackagePage(packageFolder, std::nullopt, "en_US");
    ASSERT_FALSE(start.error);
    EXPECT_EQ(start.root->name(), "Home");

    write(packageFolder / "manifest.json", R"({"packageVersion": 7})");
    const auto noIdentifier = displayPackagePage(packageFolder, std::nullopt, "en_US");
    ASSERT_TRUE(noIdentifier.error);
    EXPECT_NE(noIdentifier.error->find("manifest.json: identifier: No value associated with key \"identifier\""),
        std::string::npos)
        << *noIdentifier.error;

    const auto nothing = displayPackagePage(folder.path() / "none.qvpkg", std::nullopt, "en_US");
    ASSERT_TRUE(nothing.error);
    EXPECT_NE(nothing.error->find("none.qvpkg/manifest.json: No such file"), std::string::npos) << *nothing.error;
}

TEST(FolderContentProvider, ServesTextsAndPicturesOfThePackageAndPlaceholdersForWhatIsNotThere)
{
    testsupport::TempFolder folder;
    const auto packageFolder = copyOfShowroom(folder);
    write(folder.path() / "secret.png", "outside");
    fs::create_symlink(folder.path() / "secret.png", packageFolder / "assets" / "link.png");
    write(packageFolder / "content_data" / "en_US.json", R"({"contentData": [{"title": "t", "identifier": "d",
        "entries": [
          {"type": "public.plain-text", "title": "a", "identifier": "greeting", "value": "Hello <b>there</b>"},
          {"type": "public.image", "title": "b", "identifier": "picture", "value": "hero.png", "imageClass": "poster",
           "accessibilityText": "A sunset"},
          {"type": "public.image", "title": "c", "identifier": "gone", "value": "gone.png"},
          {"type": "public.image", "title": "d", "identifier": "climbing", "value": "../manifest.json"},
          {"type": "public.image", "title": "e", "identifier": "absolute", "value": "/etc/hostname"},
          {"type": "public.image", "title": "f", "identifier": "linked", "value": "link.png"}]}]})");
    auto package = SamplePackage::open(packageFolder);
    ASSERT_TRUE(package.isSuccess());
    const auto provider = FolderContentProvider::make(package.value());

    EXPECT_EQ(provider->text("greeting", blank, {}), "Hello <b>there</b>");
    EXPECT_EQ(provider->text("nothing", blank, {}), "");
    EXPECT_EQ(provider->text("", blank, {}), "");

    const auto picture = provider->image("picture", blank, {});
    EXPECT_EQ(picture.kind, ContentImage::Kind::file);
    EXPECT_EQ(picture.path, fs::canonical(packageFolder / "assets" / "hero.png"));
    EXPECT_EQ(provider->imageSize("picture", blank, {}), (platform::ui::Size{640, 360}));
    EXPECT_EQ(provider->imageClass("picture", blank), "poster");
    ViewData image(ViewType::image);
    image.setContent("picture");
    EXPECT_EQ(provider->accessibilityText(image, false, {}), "A sunset");
    for (const char* binding : {"gone", "climbing", "absolute", "linked", "nothing"}) {
        EXPECT_TRUE(provider->image(binding, blank, {}).isPlaceholder()) << binding;
        EXPECT_EQ(provider->imageSize(binding, blank, {}), (platform::ui::Size{})) << binding;
    }
    EXPECT_EQ(provider->currentLocale(), "en_US");
    EXPECT_EQ(provider->storeCountryCode(), "US");
}

TEST(FolderContentProvider, FindsEachAssetOncePerPageAndAReplacedPageSeesTheFilesOfNow)
{
    testsupport::TempFolder folder;
    const auto packageFolder = copyOfShowroom(folder);
    write(packageFolder / "content_data" / "en_US.json", R"({"contentData": [{"title": "t", "identifier": "d",
        "entries": [
          {"type": "public.image", "title": "a", "identifier": "kept", "value": "kept.png"},
          {"type": "public.image", "title": "b", "identifier": "late", "value": "late.png"}]}]})");
    write(packageFolder / "assets" / "kept.png", "png");
    auto package = SamplePackage::open(packageFolder);
    ASSERT_TRUE(package.isSuccess());
    const auto provider = FolderContentProvider::make(package.value());
    const auto& page = package.value().pages().front();

    ASSERT_FALSE(displayPage(page, provider).error);
    EXPECT_EQ(provider->image("kept", blank, {}).kind, ContentImage::Kind::file);
    EXPECT_TRUE(provider->image("late", blank, {}).isPlaceholder());
    // While the page is shown, what was found stands: the folder is not asked again.
    fs::remove(packageFolder / "assets" / "kept.png");
    write(packageFolder / "assets" / "late.png", "png");
    EXPECT_EQ(provider->image("kept", blank, {}).kind, ContentImage::Kind::file);
    EXPECT_TRUE(provider->image("late", blank, {}).isPlaceholder());

    // The page shown again (replaced) finds the files as they are now.
    ASSERT_FALSE(displayPage(page, provider).error);
    EXPECT_TRUE(provider->image("kept", blank, {}).isPlaceholder());
    const auto late = provider->image("late", blank, {});
    EXPECT_EQ(late.kind, ContentImage::Kind::file);
    EXPECT_EQ(late.path, fs::canonical(packageFolder / "assets" / "late.png"));
}

TEST(FolderContentProvider, ContentActionsSetEnvironmentValuesAndScopedCopiesShareThem)
{
    auto package = SamplePackage::open(showroomPackageFolder());
    ASSERT_TRUE(package.isSuccess());
    const auto provider = FolderContentProvider::make(package.value());
    using Action = vitrane::ui::ContentAction;
    Action set;
    set.propertyName = "colour";
    set.propertyBinding = "blue";
    provider->performContentAction(set);
    Action byDefault = set;
    byDefault.type = Action::ActionType::setDefaultEnvironmentValue;
    byDefault.propertyBinding = "red";
    provider->performContentAction(byDefault);
    Action linked;
    linked.propertyName = "heading";
    linked.propertyBinding = "home.title";
    linked.propertyBindingType = Action::BindingType::link;
    provider->performContentAction(linked);
    EXPECT_EQ(provider->text("environmentVariable.colour", blank, {}), "blue");
    EXPECT_EQ(provider->text("environmentVariable.heading", blank, {}), "Evening Light");

    vitrane::ui::ContentProviderConfiguration scope;
    scope.itemIdentifier = "cards.collectionItem1";
    const auto scoped = provider->contentProvider(scope, provider);
    EXPECT_EQ(scoped->collectionItemIdentifier(), "cards.collectionItem1");
    EXPECT_EQ(provider->collectionItemIdentifier(), "");
    Action clear;
    clear.type = Action::ActionType::clearEnvironmentValue;
    clear.propertyName = "colour";
    scoped->performContentAction(clear);
    EXPECT_EQ(provider->text("environmentVariable.colour", blank, {}), "");
}

TEST(ContentIndex, FindsEntriesAtAnyDepthUnderTheirCustomIdentifierAndTheFirstOneWins)
{
    auto index = ContentIndex::decode(R"({"contentData": [
        {"title": "t", "identifier": "top", "entries": [
            {"type": "public.plain-text", "title": "a", "identifier": "a", "value": "first"},
            {"type": "public.collection", "title": "c", "identifier": "list.collection.items", "collection": [
                {"type": "public.collection", "title": "i", "identifier": "list.collection.items.collectionItem1",
                 "collectionItemEntries": [{"type": "public.plain-text", "title": "n",
                     "identifier": "list.collection.items.collectionItem1.name", "value": "One"}]},
                {"type": "public.collection", "title": "i", "identifier": "list.collection.items.collectionItem2"}]},
            {"type": "public.plain-text", "title": "x", "identifier": "x", "customIdentifier": "alias", "value": "x"}],
         "dictionaries": [{"title": "s", "identifier": "sub", "entries": [
            {"type": "public.plain-text", "title": "a", "identifier": "a", "value": "second"},
            {"type": "public.image", "title": "p", "identifier": "deep", "value": "p.png", "width": 3}]}]}]})");
    ASSERT_TRUE(index.isSuccess()) << index.error().description();
    EXPECT_EQ(index.value().entry("a")->value, "first");
    EXPECT_EQ(index.value().entry("deep")->width, 3);
    EXPECT_EQ(index.value().entry("alias")->value, "x");
    EXPECT_EQ(index.value().entry("x"), nullptr);
    EXPECT_EQ(index.value().entry("list.collection.items.collectionItem1.name")->value, "One");
    EXPECT_EQ(index.value().entry("list.collection.items")->itemIdentifiers,
        (std::vector<std::string>{"list.collection.items.collectionItem1", "list.collection.items.collectionItem2"}));

    const auto broken = ContentIndex::decode(R"({"contentData": [{"title": "t", "identifier": "d",
        "entries": [{"type": "public.plain-text", "identifier": "a"}]}]})");
    ASSERT_TRUE(broken.isFailure());
    EXPECT_EQ(broken.error().codingPath, "contentData[0].entries[0].title");
}
