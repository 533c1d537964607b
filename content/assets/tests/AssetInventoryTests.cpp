#include <gtest/gtest.h>

#include "content/assets/tests/AssetTestSupport.h"
#include "content/backend/Country.h"
#include "content/bindingbrowser/AssetInventory.h"
#include "content/contentdata/ContentData.h"
#include "content/model/ContentDataDictionary.h"
#include "content/model/ContentDataEntry.h"
#include "content/model/CustomContentProvider.h"
#include "content/pages/Page.h"
#include "content/support/ActivityProgress.h"
#include "testsupport/MainLoop.h"
#include "viewengine/actions/ContentAction.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
namespace ui = vitrane::ui;

namespace {

ContentDataEntry inventoryEntry(std::string type, std::string identifier)
{
    return ContentDataEntry(std::move(type), "", std::move(identifier), "v", "", false);
}

std::shared_ptr<ui::ViewData> node(ui::ViewType type, std::string content, std::string placeholder = "")
{
    auto made = std::make_shared<ui::ViewData>(type);
    made->setContent(std::move(content));
    made->setPlaceholderImageBinding(std::move(placeholder));
    return made;
}

std::shared_ptr<ui::ViewData> stack(ui::ViewDataList children)
{
    auto made = std::make_shared<ui::ViewData>(ui::ViewType::vstack);
    made->setChildren(ui::ViewData::ChildList::views, std::move(children));
    return made;
}

// A provider that rebases every binding onto its own name.
class RebasingProvider final : public CustomContentProvider {
public:
    std::string title() const override { return "inventoryTest"; }
    std::string identifier() const override { return "inventoryTestProvider"; }
    bool hasEntryDescriptors() const override { return false; }
    std::optional<ContentEntryValue> value(
        std::string_view, const std::optional<std::string>&, const std::optional<std::string>&) const override
    {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> entryDescriptors() const override { return {}; }
    std::shared_ptr<const CustomContentEntryDescriptor> entryDescriptor(std::string_view) const override
    {
        return nullptr;
    }
    std::set<std::string> rebasedIdentifiers(std::string_view binding) const override
    {
        return {"rebased." + std::string(binding)};
    }
};

class ProviderKindScope {
public:
    ProviderKindScope()
    {
        InventoryProviderKinds::setFactory(
            ComplexViewType::offersProvider, [](const auto&, const auto&) -> std::shared_ptr<CustomContentProvider> {
                return std::make_shared<RebasingProvider>();
            });
    }
    ~ProviderKindScope() { InventoryProviderKinds::setFactory(ComplexViewType::offersProvider, {}); }
    ProviderKindScope(const ProviderKindScope&) = delete;
    ProviderKindScope& operator=(const ProviderKindScope&) = delete;
};

template <typename T> T waitForValue(const foundation::Future<T>& future)
{
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return future.isCompleted(); }));
    return future.peek().value_or(T{});
}

struct InventoryPackage {
    std::shared_ptr<Package> package = Package::make();
    std::shared_ptr<Page> page = Page::make(foundation::UUID::random());
    std::shared_ptr<ui::ViewData> hero = node(ui::ViewType::image, "home.hero", "");

    InventoryPackage()
    {
        auto provided = node(ui::ViewType::video, "clip", "poster");
        provided->setCustomContentProviders({"inventoryTestProvider"});
        auto setter = node(ui::ViewType::button, "");
        ui::ContentAction action;
        action.propertyBinding = "a.b.hero";
        setter->setContentActions({action});
        page->setDecodedViewData(stack({hero, node(ui::ViewType::custom, "offersProvider"),
            node(ui::ViewType::custom, "carousel"), setter, node(ui::ViewType::text, "text.image"),
            stack({node(ui::ViewType::image, "tiles.collection.tile.image", "tiles.collection.tile")}), provided}));
        package->addPages({page});
        for (const auto* locale : {"en_US", "fr_FR"}) {
            auto content = std::make_shared<ContentData>();
            auto tiles = inventoryEntry("public.collection", "tiles.collection");
            tiles.collection
                = {inventoryEntry("public.text", std::string("a1_") + locale), inventoryEntry("public.text", "a2")};
            for (const auto& entry : {tiles, inventoryEntry("public.image", "banner.hero.big"),
                     inventoryEntry("public.image-url", "web.hero"), inventoryEntry("public.image", "other")})
                content->entriesByID.emplace(entry.identifier, entry);
            package->contentDataForAllLocales()[locale] = content;
        }
        ContentDataDictionary local;
        local.identifier = "local";
        local.entries = {inventoryEntry("public.image-url", "local.web"), inventoryEntry("public.text", "local.text")};
        package->applyLocallySourcedData({local});
        package->setCurrentLocale("de_DE");
    }
};

} // namespace

TEST(AssetInventory, CollectsEveryLocaleAndRestoresTheLocale)
{
    const ProviderKindScope kinds;
    InventoryPackage fixture;
    auto progress = ActivityProgress::make();
    Country country;
    country.countryName = "France";
    country.locales = std::vector<std::string>{"en_US", "fr_FR"};
    Country empty;
    empty.countryName = "None";

    const auto future = inventoryAssets(fixture.package, nullptr, {country, empty}, progress);
    const auto children = progress->children().wait(platform::DispatchTime::inSeconds(10));
    ASSERT_TRUE(children && children->size() == 1);
    const auto child = children->front();
    const auto result = waitForValue(future);
    const std::set<std::string> found(result.begin(), result.end());
    EXPECT_EQ(found.size(), result.size());

    EXPECT_EQ(found,
        (std::set<std::string>{"", "home.hero", "clip", "poster", "tiles.collection.tile.image",
            "tiles.collection.tile", "a1_en_US.image", "a1_fr_FR.image", "a2.image", "rebased.clip", "rebased.poster",
            "rebased.banner.hero.big", "local.web"}));
    EXPECT_EQ(fixture.package->currentLocale(), "de_DE");
    EXPECT_EQ(fixture.package->customContentProviders().size(), 1u);
    const auto state = child->state().wait(platform::DispatchTime::inSeconds(10));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->completedUnitCount, 2);
    EXPECT_EQ(state->totalUnitCount, 2);
    EXPECT_EQ(state->detailedDescription, "France - fr_FR");
    EXPECT_EQ(state->description, "Inventorying Assets");

    // No locales: nothing collected, the locale set back.
    EXPECT_TRUE(waitForValue(inventoryAssets(fixture.package, nullptr, {empty}, nullptr)).empty());
    EXPECT_EQ(fixture.package->currentLocale(), "de_DE");
}

TEST(AssetInventory, ByPageOneEntryPerNode)
{
    InventoryPackage fixture;
    Country country;
    country.countryName = "France";
    country.locales = std::vector<std::string>{"en_US", "fr_FR", "xx_XX"};
    const auto table = waitForValue(inventoryAssetsByPage(fixture.package, nullptr, {country}, nullptr));
    ASSERT_EQ(table.size(), 1u);
    const auto& entries = table.at(fixture.page->manifest.identifier);
    ASSERT_EQ(entries.size(), 3u);
    const auto heroIndex = entryIndex(entries, *fixture.hero);
    ASSERT_TRUE(heroIndex);
    EXPECT_EQ(entries[*heroIndex].identifiers, (std::set<std::string>{"", "home.hero"}));
    const auto tile
        = std::ranges::find_if(entries, [](const auto& entry) { return entry.identifiers.contains("a1_fr_FR.image"); });
    ASSERT_NE(tile, entries.end());
    EXPECT_TRUE(tile->identifiers.contains("a1_en_US.image"));
    EXPECT_EQ(fixture.package->currentLocale(), "de_DE");
}

TEST(AssetInventory, EntryIndexComparesNodeIdentifiersOnly)
{
    const auto first = node(ui::ViewType::image, "a");
    // A decoded copy: another object with the same identifier.
    const auto holder = Page::make(foundation::UUID::random());
    holder->setDecodedViewData(stack({first}));
    holder->setEncodedViewData(std::string(holder->encodedViewData()));
    const auto twin = holder->decodedViewData()->children(ui::ViewData::ChildList::views).at(0);
    ASSERT_NE(twin.get(), first.get());
    const auto other = node(ui::ViewType::image, "a");
    EXPECT_EQ(entryIndex({}, *first), std::nullopt);
    const std::vector<ViewDataIdentifiers> entries{{other, {"x"}}, {twin, {}}, {first, {"y"}}};
    EXPECT_EQ(entryIndex(entries, *first), 1u);
    EXPECT_EQ(entryIndex(entries, *other), 0u);
    EXPECT_EQ(entryIndex(entries, *node(ui::ViewType::image, "a")), std::nullopt);
}

TEST(AssetInventory, ImagesBelowACurrentProductNodeCountUnderEveryProduct)
{
    InventoryPackage fixture;
    auto products = node(ui::ViewType::custom, "currentProductProvider");
    const std::string settings = R"({"productsIdentifier": "phones"})";
    products->setGeneralData({settings.begin(), settings.end()});
    auto picture = node(ui::ViewType::image, "zz.yy.image");
    fixture.page->setDecodedViewData(stack({products, picture}));
    ContentDataDictionary phones;
    phones.identifier = "phones";
    ContentDataDictionary first;
    first.identifier = "aa.bb";
    ContentDataDictionary second;
    second.identifier = "aa.cc";
    phones.dictionaries = std::vector<ContentDataDictionary>{first, second};
    for (const auto& [locale, content] : fixture.package->contentDataForAllLocales())
        content->loadData({phones});
    Country country;
    country.countryName = "France";
    country.locales = std::vector<std::string>{"en_US"};
    const auto result = waitForValue(inventoryAssets(fixture.package, nullptr, {country}, nullptr));
    const std::set<std::string> found(result.begin(), result.end());
    EXPECT_TRUE(found.contains("aa.bb.image") && found.contains("aa.cc.image")) << testing::PrintToString(found);
    fixture.package->close();
}
