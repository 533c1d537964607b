// The example package the run command shows, opened as the program opens a builder's preview
// (app/shell's document, the preview selections beside it) and its pages rendered headless: the
// folder is what the package writers write, every entry of its content is bound by a page in both
// locales, its pages draw their backgrounds, pictures and containers, and every kind on its "Kinds"
// page shows its own view.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/program/tests/HeadlessPage.h"
#include "app/program/tests/ProgramTestSupport.h"
#include "content/components/Component.h"
#include "content/contentdata/ContentData.h"
#include "content/providers/PackageContentProvider.h"
#include "testsupport/TempFolder.h"
#include "viewengine/node/ViewData.h"

using namespace programtests;
using vitrane::ui::ViewData;
using vitrane::ui::ViewType;

namespace {

constexpr platform::ui::Size pageSize{1024, 768};
const char* const bannerIdentifier = "B4A1C2D3-E4F5-4A6B-8C7D-9E0F1A2B3C4D";

std::string readAll(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

bool shows(const platform::ui::ViewHost& host, std::string_view text)
{
    return host.description().find(text) != std::string::npos;
}

} // namespace

TEST(ExamplePackage, IsTheFolderThePackageWritersWriteAndReadsBackAsWritten)
{
    testsupport::TempFolder home("example-package");
    const auto document = openPreviewDocument(copyExampleAsBuilderPreview(home.path()));
    ASSERT_TRUE(document);
    auto& package = *document->package();

    // Written again by the package model, every JSON file reads as the one in the sources.
    package.loadContentData();
    package.url = home.path() / "Rewritten.qvpkg";
    const auto written = package.write(true, false);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return written.isCompleted(); }));
    ASSERT_FALSE(*written.peek()) << (*written.peek())->description();
    const fs::path sources = VITRANE_EXAMPLE_PACKAGE;
    std::size_t compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(sources)) {
        if (entry.path().extension() != ".json")
            continue;
        const auto relative = fs::relative(entry.path(), sources);
        const auto again = *package.url / relative;
        ASSERT_TRUE(fs::exists(again)) << relative;
        EXPECT_EQ(boost::json::parse(readAll(entry.path())), boost::json::parse(readAll(again))) << relative;
        ++compared;
    }
    // Package files, the pages and the component (three files each), two locales.
    EXPECT_GE(compared, 5u + 4 * 3 + 2);
    EXPECT_TRUE(fs::exists(sources / (std::string(bannerIdentifier) + ".qvcmp") / "viewData.json"));

    // The preview selections beside it are applied: a Canadian store supporting both locales.
    EXPECT_EQ(package.store().storeNumber, "C101");
    EXPECT_EQ(package.store().country.countryCode2L, "CA");
    EXPECT_EQ(package.store().supportedLocales, (std::vector<std::string>{"en_CA", "fr_CA"}));
    EXPECT_EQ(package.currentLocale(), "en_CA");
    ASSERT_EQ(package.settings()->countries().size(), 1u);
    EXPECT_EQ(package.settings()->countries().front().countryCode3L, "CAN");
    document->close();
}

TEST(ExamplePackage, EveryEntryOfItsContentIsBoundByAPageInBothLocales)
{
    testsupport::TempFolder home("example-package");
    const auto package = copyExampleAsBuilderPreview(home.path());
    constexpr std::string_view placeTemplate = "cards.places.item.";
    for (const char* locale : {"en_CA", "fr_CA"}) {
        std::set<std::string> bindings;
        std::set<std::string> templateBindings;
        for (const char* name : {"Home", "Cards", "About", "Kinds"}) {
            HeadlessPage page(package, pageSize, std::string(name), std::string(locale));
            ASSERT_TRUE(page.host) << locale << " " << name;
            ASSERT_EQ(page.document->package()->currentLocale(), locale);
            const auto& provider = *page.model->packageContentProvider();
            int bound = 0;
            page.page->decodedViewData()->visitDescendants([&](ViewData& node) {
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
        const auto document = openPreviewDocument(package, std::string(locale));
        ASSERT_TRUE(document);
        const auto& opened = document->package();
        const auto banner = opened->component(*foundation::UUID::fromString(bannerIdentifier));
        ASSERT_TRUE(banner);
        const auto provider = vitrane::core::PackageContentProvider::make(opened);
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
        // The text collection of the kinds page shows the items of its collection entry, each
        // item's text through the template's text bound to the first item's.
        bindings.insert("kinds.notes");
        const auto notes = provider->textCollectionItems("kinds.notes", ViewData(ViewType::text));
        EXPECT_EQ(notes.size(), 3u);
        for (const auto& note : notes) {
            bindings.insert(note.second);
            bindings.insert(note.second + ".text");
        }
        // Every entry of the locale's content is shown somewhere: a binding with a typo, or a
        // subtree that failed to decode, shows here.
        std::set<std::string> entries;
        for (const auto& dictionary : opened->contentData(locale)->contentDataDictionaries)
            for (const auto& entry : dictionary.allEntries())
                entries.insert(entry.identifier);
        EXPECT_EQ(bindings, entries) << locale;
        document->close();
    }

    // On screen, one card per item, with the item's texts and picture.
    HeadlessPage cards(package, pageSize, std::string("Cards"), std::string("fr_CA"));
    ASSERT_TRUE(cards.ready());
    for (const char* text : {"Océan", "Forêt", "Braise", "Violette", "Champs de lavande tardive."})
        EXPECT_TRUE(shows(*cards.host, text)) << text;
}

TEST(ExamplePackage, EveryKindOnTheKindsPageShowsItsOwnView)
{
    testsupport::TempFolder home("example-package");
    HeadlessPage kinds(copyExampleAsBuilderPreview(home.path()), pageSize, std::string("Kinds"));
    ASSERT_TRUE(kinds.ready());
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*kinds.host));

    const auto shown = kinds.host->description();
    for (const char* view :
        {"Carousel", "CollectionPickerView", "Revealer", "LocaleToggle", "LocaleOverlay", "OffersFilterView",
            "OffersDisplayView", "CurrentProductProviderView", "TextCollection", "SyncedAccessoriesProviderView"})
        EXPECT_NE(shown.find(view), std::string::npos) << view;
    EXPECT_EQ(shown.find("ComplexViewStandIn"), std::string::npos);
    // The text collection's items and the revealer's title are drawn.
    EXPECT_TRUE(kinds.host->frame(platform::ui::ViewId("kindsRevealerTitle")));
    const auto collection = kinds.host->frame(platform::ui::ViewId("kindsTextCollection"));
    ASSERT_TRUE(collection);
    const auto shot = kinds.host->render();
    // One 240 x 12 mark per note of the collection: three notes.
    int marked = 0;
    for (int y = static_cast<int>(collection->minY()); y < static_cast<int>(collection->maxY()); ++y)
        for (int x = static_cast<int>(collection->minX()); x < static_cast<int>(collection->maxX()); ++x)
            marked += testsupport::ui::sameColor(shot.pixel(x, y), platform::ui::Color::rgba8(0x5B, 0x8C, 0x5A), 0.05);
    EXPECT_GT(marked, 2 * 240 * 12);
    EXPECT_LE(marked, 3 * 240 * 12);
    // Under each mark its note, each note once, in the item's order; the items' titles are not drawn.
    const auto described = kinds.host->description();
    std::size_t at = 0;
    for (const char* note : {"Open from nine to nine.", "Free parking behind the store.", "Ask us about repairs."}) {
        const auto found = described.find(std::string("\"") + note + "\"");
        ASSERT_NE(found, std::string::npos) << note << "\n" << described;
        EXPECT_GT(found, at) << note;
        EXPECT_EQ(described.find(std::string("\"") + note + "\"", found + 1), std::string::npos) << note;
        at = found;
    }
    for (const char* title : {"\"Hours\"", "\"Parking\"", "\"Repairs\""})
        EXPECT_EQ(described.find(title), std::string::npos) << title;

    // The carousel's slides: #F2A65A, 70 points tall and as wide as an item, one per bound item.
    const auto carousel = kinds.host->frame(platform::ui::ViewId("kindsCarousel"));
    ASSERT_TRUE(carousel);
    int slides = 0;
    for (int y = static_cast<int>(carousel->minY()); y < static_cast<int>(carousel->maxY()); ++y)
        for (int x = static_cast<int>(carousel->minX()); x < static_cast<int>(carousel->maxX()); ++x)
            slides += testsupport::ui::sameColor(shot.pixel(x, y), platform::ui::Color::rgba8(0xF2, 0xA6, 0x5A), 0.05);
    EXPECT_GT(slides, 150 * 40) << testsupport::ui::framesById(*kinds.host) << kinds.host->description();
}

namespace {

// How many pixels inside `area` have about this colour: glyphs of a text in its colour, say.
int pixelsLike(const platform::ui::Bitmap& shot, const platform::ui::Rect& area, platform::ui::Color colour)
{
    int count = 0;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
        for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x)
            count += testsupport::ui::sameColor(shot.pixel(x, y), colour, 0.05) ? 1 : 0;
    return count;
}

} // namespace

// What the views of the example's pages draw: backgrounds, pictures, placeholders, containers.
TEST(ExamplePackage, ThePagesShowTheirBackgroundsPicturesAndContainers)
{
    using platform::ui::Color;
    using testsupport::ui::sameColor;
    testsupport::TempFolder home("example-package");
    const auto package = copyExampleAsBuilderPreview(home.path());
    {
        HeadlessPage page(package, pageSize, std::string("Home"));
        ASSERT_TRUE(page.ready());
        const auto shot = page.host->render();
        // The gradient runs from the top edge to the bottom edge of the page.
        EXPECT_TRUE(sameColor(shot.pixel(4, 1), Color::rgba8(0x1B, 0x2A, 0x4E), 0.03));
        EXPECT_TRUE(sameColor(shot.pixel(1019, 766), Color::rgba8(0x5A, 0x2E, 0x5C), 0.03));
        EXPECT_EQ(page.host->frame("home"), (platform::ui::Rect{0, 0, 1024, 768}));
        // The title in white, bold and large: its glyphs cover a good part of its frame.
        const auto title = page.host->frame("title");
        ASSERT_TRUE(title);
        EXPECT_GT(title->height(), 40);
        EXPECT_GT(pixelsLike(shot, *title, Color::white()), title->width() * title->height() / 8);
        // The hero picture at its frame: the sun sits at 70% across, 45% down.
        const auto hero = page.host->frame("hero");
        ASSERT_TRUE(hero);
        EXPECT_EQ(hero->size, (platform::ui::Size{440, 248}));
        EXPECT_TRUE(sameColor(shot.pixel(static_cast<int>(hero->minX() + 0.7 * hero->width()),
                                  static_cast<int>(hero->minY() + 0.45 * hero->height())),
            Color::rgba8(255, 228, 150), 0.03));
        // The picture the package lacks shows the light placeholder, not the page behind it.
        const auto missing = page.host->frame("missingPicture");
        ASSERT_TRUE(missing);
        const Color placeholder = shot.pixel(static_cast<int>(missing->midX()), static_cast<int>(missing->minY() + 8));
        EXPECT_GT(placeholder.r + placeholder.g + placeholder.b, 2.4) << "no placeholder";
    }
    {
        HeadlessPage page(package, pageSize, std::string("About"));
        ASSERT_TRUE(page.ready());
        const auto shot = page.host->render();
        const auto band = page.host->frame("band");
        const auto foot = page.host->frame("footBand");
        ASSERT_TRUE(band && foot);
        EXPECT_TRUE(sameColor(shot.pixel(static_cast<int>(band->midX()), static_cast<int>(band->midY())),
            Color::rgba8(0xF2, 0xA6, 0x5A)));
        EXPECT_TRUE(sameColor(shot.pixel(static_cast<int>(foot->midX()), static_cast<int>(foot->midY())),
            Color::rgba8(0x1B, 0x2A, 0x4E)));
        // The conditional view chose the branch for the content's locale.
        EXPECT_TRUE(page.host->frame("englishNote"));
        EXPECT_FALSE(page.host->frame("otherNote"));
        // The footer band sits at the bottom of the page's padding: the spacer took the rest.
        EXPECT_EQ(foot->maxY(), 768 - 48);
    }
    {
        HeadlessPage page(package, pageSize, std::string("Cards"));
        ASSERT_TRUE(page.ready());
        EXPECT_TRUE(sameColor(page.host->render().pixel(4, 4), Color::rgba8(0xF4, 0xF1, 0xEA)));
        // The scroll view takes the width inside the page's padding.
        const auto scroller = page.host->frame("cardScroller");
        ASSERT_TRUE(scroller) << testsupport::ui::framesById(*page.host);
        EXPECT_EQ(scroller->minX(), 48);
        EXPECT_EQ(scroller->width(), 1024 - 2 * 48);
    }
}
