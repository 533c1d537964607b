#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>

#include <boost/json.hpp>
#include <sys/resource.h>
#include <time.h>

#include "content/components/Component.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "content/providers/PackageContentProvider.h"
#include "examples/sample/ExamplePackage.h"
#include "examples/sample/PageDisplay.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/logging/LogRecorder.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::examples;
namespace fs = std::filesystem;
using vitrane::ui::ViewData;
using vitrane::ui::ViewType;

namespace {

constexpr platform::ui::Size pageSize{1024, 768};
const char* const bannerIdentifier = "B4A1C2D3-E4F5-4A6B-8C7D-9E0F1A2B3C4D";
const char* const homeFolder = "F3B1C2D4-5E6F-4A7B-8C9D-0E1F2A3B4C50.qvpg";
const char* const cardsFolder = "C7D2E3F4-A5B6-4C7D-8E9F-0A1B2C3D4E50.qvpg";

std::string readAll(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& file, std::string_view text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A copy of the example package and its preview selections that a test may spoil.
fs::path copyOfExample(const testsupport::TempFolder& folder)
{
    const auto copy = folder.path() / "Example.qvpkg";
    fs::copy(examplePackageFolder(), copy, fs::copy_options::recursive);
    fs::copy_file(runtimePreviewSettingsFile(examplePackageFolder()), folder.path() / "Example.rtps");
    return copy;
}

bool shows(const platform::ui::ViewHost& host, std::string_view text)
{
    return host.description().find(text) != std::string::npos;
}

} // namespace

TEST(ExamplePackage, IsTheFolderThePackageWritersWriteAndReadsBackAsWritten)
{
    auto opened = openPackage(examplePackageFolder());
    ASSERT_TRUE(opened.isSuccess()) << opened.error().text();
    auto& package = *opened.value();

    // Written again by the package model, every JSON file reads as the one in the sources.
    testsupport::TempFolder folder;
    package.loadContentData();
    package.url = folder.path() / "Rewritten.qvpkg";
    const auto written = package.write(true, false);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return written.isCompleted(); }));
    ASSERT_FALSE(*written.peek()) << (*written.peek())->description();
    std::size_t compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(examplePackageFolder())) {
        if (entry.path().extension() != ".json")
            continue;
        const auto relative = fs::relative(entry.path(), examplePackageFolder());
        const auto again = *package.url / relative;
        ASSERT_TRUE(fs::exists(again)) << relative;
        EXPECT_EQ(boost::json::parse(readAll(entry.path())), boost::json::parse(readAll(again))) << relative;
        ++compared;
    }
    // Package files, three pages and the component (three files each), two locales.
    EXPECT_GE(compared, 5u + 4 * 3 + 2);
    EXPECT_TRUE(fs::exists(examplePackageFolder() / (std::string(bannerIdentifier) + ".qvcmp") / "viewData.json"));

    // The preview selections beside it are applied: a Canadian store supporting both locales.
    EXPECT_EQ(package.store().storeNumber, "C101");
    EXPECT_EQ(package.store().country.countryCode2L, "CA");
    EXPECT_EQ(package.store().supportedLocales, (std::vector<std::string>{"en_CA", "fr_CA"}));
    EXPECT_EQ(package.currentLocale(), "en_CA");
    ASSERT_EQ(package.settings()->countries().size(), 1u);
    EXPECT_EQ(package.settings()->countries().front().countryCode3L, "CAN");
}

TEST(ExamplePackage, EveryPageShowsItsBoundTextsAndPicturesInBothLocales)
{
    constexpr std::string_view placeTemplate = "cards.places.item.";
    for (const char* locale : {"en_CA", "fr_CA"}) {
        std::set<std::string> bindings;
        std::set<std::string> templateBindings;
        for (const char* name : {"Home", "Cards", "About", "Kinds"}) {
            const auto display = displayPackagePage(examplePackageFolder(), std::string(name), std::string(locale));
            ASSERT_FALSE(display.error) << *display.error;
            ASSERT_EQ(display.package->currentLocale(), locale);
            const auto& provider = *display.provider;
            int bound = 0;
            display.root->visitDescendants([&](ViewData& node) {
                if (node.viewType() != ViewType::text && node.viewType() != ViewType::image)
                    return;
                // The card template binds the entries of each item of the collection, checked below.
                if (node.content().starts_with(placeTemplate)) {
                    templateBindings.insert(node.content().substr(placeTemplate.size()));
                    return;
                }
                ++bound;
                bindings.insert(node.content());
                EXPECT_TRUE(provider.hasContent(node.content(), node))
                    << locale << " " << name << ": " << node.content();
                if (node.viewType() == ViewType::image && node.content() != "home.missing") {
                    EXPECT_FALSE(provider.image(node.content(), node, {}).isPlaceholder()) << node.content();
                }
            });
            EXPECT_GE(bound, 2) << name;
        }
        // The shared component's texts, bound in its own tree.
        const auto package = openPackage(examplePackageFolder()).value();
        ASSERT_FALSE(package->switchToLocale(locale));
        const auto banner = package->component(*foundation::UUID::fromString(bannerIdentifier));
        ASSERT_TRUE(banner);
        const auto provider = vitrane::core::PackageContentProvider::make(package);
        banner->decodedViewData()->visitDescendants([&](ViewData& node) {
            if (node.viewType() != ViewType::text)
                return;
            bindings.insert(node.content());
            EXPECT_TRUE(provider->hasContent(node.content(), node)) << node.content();
        });
        // The cards are the items of one collection, each showing its picture and two texts.
        std::vector<std::string> places;
        for (const auto& item : provider->collectionEntries("cards.places", ViewData(ViewType::text)))
            places.push_back(item.second);
        EXPECT_EQ(places,
            (std::vector<std::string>{
                "cards.places.ocean", "cards.places.forest", "cards.places.ember", "cards.places.violet"}));
        EXPECT_EQ(templateBindings, (std::set<std::string>{"image", "title", "text"}));
        for (const auto& place : places)
            for (const auto& field : templateBindings)
                bindings.insert(place + "." + field);
        // The text collection of the kinds page shows the items of its collection entry.
        bindings.insert("kinds.notes");
        const auto notes = provider->textCollectionItems("kinds.notes", ViewData(ViewType::text));
        EXPECT_EQ(notes.size(), 3u);
        for (const auto& note : notes)
            bindings.insert(note.second);
        // Every entry of the locale's content is shown somewhere: a binding with a typo, or a
        // subtree that failed to decode, shows here.
        std::set<std::string> entries;
        for (const auto& dictionary : package->contentData(locale)->contentDataDictionaries)
            for (const auto& entry : dictionary.allEntries())
                entries.insert(entry.identifier);
        EXPECT_EQ(bindings, entries) << locale;
    }

    // On screen, one card per item, with the item's texts and picture.
    const auto cards = displayPackagePage(examplePackageFolder(), std::string("Cards"), std::string("fr_CA"));
    ASSERT_FALSE(cards.error) << *cards.error;
    platform::ui::ViewHost host(cards.view, pageSize);
    ASSERT_TRUE(testsupport::ui::waitForPictures(host));
    for (const char* text : {"Océan", "Forêt", "Braise", "Violette", "Champs de lavande tardive."})
        EXPECT_TRUE(shows(host, text)) << text;
}

TEST(ExamplePackage, TheLandingPageShowsTheSharedBannerAndATapOnTheLocaleButtonShowsTheFrenchTexts)
{
    testsupport::LogRecorder log;
    const auto display = displayPackagePage(examplePackageFolder(), std::nullopt);
    ASSERT_FALSE(display.error) << *display.error;
    EXPECT_EQ(display.root->name(), "Home");
    platform::ui::ViewHost host(display.view, pageSize);
    ASSERT_TRUE(testsupport::ui::waitForPictures(host));
    EXPECT_TRUE(shows(host, "Evening Light"));
    EXPECT_TRUE(shows(host, "Open every day across Canada"));
    EXPECT_TRUE(host.frame("bannerText")) << testsupport::ui::framesById(host);

    // The picture the package lacks shows the placeholder; its download is tried and its failure logged.
    EXPECT_TRUE(display.provider->image("home.missing", ViewData(ViewType::image), {}).isPlaceholder());
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] {
        return log.contains("Asset cache: no asset found for: not-drawn-yet.png")
            && log.contains("The Image Service is unconfigured.");
    })) << testing::PrintToString(log.messages());

    const auto button = host.frame("localeButton");
    ASSERT_TRUE(button) << testsupport::ui::framesById(host);
    EXPECT_TRUE(testsupport::ui::tapAt(host, testsupport::ui::centerOf(*button)));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        host.update();
        return shows(host, "Lumière du soir");
    })) << host.description();
    EXPECT_EQ(display.package->currentLocale(), "fr_CA");
    EXPECT_TRUE(shows(host, "Ouvert tous les jours partout au Canada"));
    EXPECT_FALSE(shows(host, "Evening Light"));

    // And back.
    EXPECT_TRUE(testsupport::ui::tapAt(host, testsupport::ui::centerOf(*host.frame("localeButton"))));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        host.update();
        return shows(host, "Evening Light");
    }));

    // The same component on the About page.
    const auto about = displayPackagePage(examplePackageFolder(), std::string("About"));
    ASSERT_FALSE(about.error) << *about.error;
    platform::ui::ViewHost aboutHost(about.view, pageSize);
    EXPECT_TRUE(aboutHost.frame("bannerText")) << testsupport::ui::framesById(aboutHost);
    EXPECT_TRUE(shows(aboutHost, "Open every day across Canada"));
}

TEST(ExamplePackage, AChangedValueOfTheContentDataIsShownAtTheNextOpening)
{
    testsupport::TempFolder folder;
    const auto package = copyOfExample(folder);
    const auto file = package / "content_data" / "en_CA.json";
    // The value wherever the file holds it: in its dictionary and in the index by identifier.
    std::string content = readAll(file);
    int replaced = 0;
    for (auto at = content.find("Evening Light"); at != std::string::npos; at = content.find("Evening Light", at)) {
        content.replace(at, std::string_view("Evening Light").size(), "Morning Mist");
        ++replaced;
    }
    ASSERT_GE(replaced, 1);
    writeAll(file, content);

    const auto display = displayPackagePage(package, std::nullopt);
    ASSERT_FALSE(display.error) << *display.error;
    platform::ui::ViewHost host(display.view, pageSize);
    EXPECT_TRUE(shows(host, "Morning Mist"));
    EXPECT_FALSE(shows(host, "Evening Light"));
}

TEST(ExamplePackage, WithoutItsPreviewSelectionsThePackageKeepsItsOwnAndSaysSo)
{
    testsupport::TempFolder folder;
    const auto package = copyOfExample(folder);
    for (const char* selections : {static_cast<const char*>(nullptr), "{\"packageID\": 7}"}) {
        fs::remove(folder.path() / "Example.rtps");
        if (selections)
            writeAll(folder.path() / "Example.rtps", selections);
        testsupport::LogRecorder log;
        const auto opened = openPackage(package);
        ASSERT_TRUE(opened.isSuccess()) << opened.error().text();
        EXPECT_TRUE(log.contains("Can't get the runtime preview settings for 5A3C9E10-7B2D-4F1A-9C8E-0D1F2A3B4C5D"))
            << testing::PrintToString(log.messages());
        EXPECT_NE(opened.value()->store().storeNumber, "C101");
    }
}

TEST(ExamplePackage, APageWhoseTreeDoesNotDecodeShowsAnErrorPageNamingTheFileAndTheReason)
{
    testsupport::TempFolder folder;
    const auto package = copyOfExample(folder);
    const auto tree = package / cardsFolder / "viewData.json";
    const struct {
        const char* name;
        const char* viewData;
        const char* reason;
    } cases[] = {
        {"cut short", "{\"viewType\": \"vstack\", \"views\": [", "not valid JSON"},
        {"not an object", "[1, 2]", "Expected"},
    };
    for (const auto& c : cases) {
        writeAll(tree, c.viewData);
        const auto display = displayPackagePage(package, std::string("Cards"));
        ASSERT_TRUE(display.error) << c.name;
        EXPECT_EQ(display.root, nullptr);
        EXPECT_NE(display.error->find(tree.string()), std::string::npos) << *display.error;
        EXPECT_NE(display.error->find(c.reason), std::string::npos) << c.name << ": " << *display.error;

        platform::ui::ViewHost host(display.view, pageSize);
        const auto file = host.frame("errorFile");
        const auto reason = host.frame("errorReason");
        ASSERT_TRUE(file && reason) << c.name;
        EXPECT_GT(reason->minY(), file->minY());
        EXPECT_TRUE(shows(host, tree.string()));
        // The other pages still show.
        EXPECT_FALSE(displayPackagePage(package, std::nullopt).error) << c.name;
    }
}

TEST(ExamplePackage, APackageThatDoesNotOpenShowsAnErrorPageNamingTheFolderAndTheReason)
{
    const struct {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        const char* reason;
    } cases[] = {
        {"no strings", [](const fs::path& p) { fs::remove(p / "strings.json"); }, "No such file"},
        {"broken manifest", [](const fs::path& p) { writeAll(p / "manifest.json", "{\"packageVersion\": 7"); }, "JSON"},
        {"manifest without identifier",
            [](const fs::path& p) { writeAll(p / "manifest.json", "{\"packageVersion\": 7}"); }, "identifier"},
        {"no folder", [](const fs::path& p) { fs::remove_all(p); }, "No such file"},
        {"a page folder missing", [](const fs::path& p) { fs::remove_all(p / homeFolder); }, ""},
    };
    for (const auto& c : cases) {
        testsupport::TempFolder folder;
        const auto package = copyOfExample(folder);
        c.spoil(package);
        const auto display = displayPackagePage(package, std::nullopt);
        ASSERT_TRUE(display.error) << c.name;
        EXPECT_EQ(display.error->find(package.string() + ": "), 0u) << *display.error;
        EXPECT_NE(display.error->find(c.reason), std::string::npos) << c.name << ": " << *display.error;
        platform::ui::ViewHost host(display.view, pageSize);
        EXPECT_TRUE(host.frame("errorReason")) << c.name;
        EXPECT_TRUE(shows(host, package.string())) << c.name;
    }

    testsupport::TempFolder folder;
    const auto package = copyOfExample(folder);
    const auto missingPage = displayPackagePage(package, std::string("Nowhere"));
    ASSERT_TRUE(missingPage.error);
    EXPECT_NE(missingPage.error->find("There is no page named \"Nowhere\". The pages are: Home, Cards, About, Web, Kinds."),
        std::string::npos)
        << *missingPage.error;
    // By identifier, in either letter case.
    const auto cards = displayPackagePage(package, std::string("c7d2e3f4-a5b6-4c7d-8e9f-0a1b2c3d4e50"));
    ASSERT_FALSE(cards.error) << *cards.error;
    EXPECT_EQ(cards.root->name(), "Cards");
}

namespace {

// A page of `count` text nodes under one stack, written as it is made (the test never holds it).
void writeTextPage(const fs::path& file, std::size_t count, std::size_t textBytes = 11)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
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

std::chrono::nanoseconds threadCpuTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

TEST(ExamplePackage, PagesPastTheLimitsAreRefusedQuicklyWithAnErrorPage)
{
    testsupport::TempFolder folder;
    const auto package = copyOfExample(folder);
    const auto tree = package / cardsFolder / "viewData.json";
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
        writeTextPage(tree, c.nodes, c.textBytes);
        const long peakBefore = peakResidentKiB();
        const auto started = threadCpuTime();
        const auto display = displayPackagePage(package, std::string("Cards"));
        const auto took = threadCpuTime() - started;
        if (!c.reason) {
            ASSERT_FALSE(display.error) << c.name << ": " << *display.error;
            EXPECT_EQ(display.root->childCount(), c.nodes - 1);
            continue;
        }
        ASSERT_TRUE(display.error) << c.name;
        EXPECT_EQ(display.root, nullptr);
        EXPECT_NE(display.error->find(c.reason), std::string::npos) << c.name << ": " << *display.error;
        // Refused before the page is held: no more time or memory than reading the file takes.
        EXPECT_LT(took, std::chrono::seconds(3)) << c.name;
        EXPECT_LT(peakResidentKiB() - peakBefore, 200 * 1024) << c.name;
    }
}
