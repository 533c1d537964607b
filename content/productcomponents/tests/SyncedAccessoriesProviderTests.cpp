#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>

#include "content/files/JSONCoding.h"
#include "content/package/Package.h"
#include "content/productcomponents/SyncedAccessoriesContentProvider.h"
#include "content/productcomponents/SyncedAccessoriesProviderData.h"
#include "content/productcomponents/SyncedAccessoriesProviderManager.h"
#include "content/productcomponents/tests/SyncedAccessoriesTestSupport.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "testsupport/MainLoop.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
using namespace syncedaccessoriestest;
using vitrane::ui::ViewData;

namespace {

using AccessoriesData = SyncedAccessoriesProviderData;

std::optional<std::string> valueText(const std::optional<ContentEntryValue>& value)
{
    return value ? value->stringValue : std::nullopt;
}

std::shared_ptr<SyncedAccessoriesContentProvider> accessoriesProvider(
    const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ViewData>& node)
{
    return std::dynamic_pointer_cast<SyncedAccessoriesContentProvider>(
        SyncedAccessoriesContentProvider::provider(contentProvider, node));
}

} // namespace

TEST(SyncedAccessoriesSettings, ReadLenientlyPerKeyAndWriteAllNineKeys)
{
    using foundation::coding::decode;
    using foundation::coding::encode;
    const auto empty = decode<AccessoriesData>(std::string_view("{}"));
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_EQ(empty.value(), AccessoriesData::defaultValue());
    EXPECT_EQ(empty.value().hashValue(), AccessoriesData::defaultValue().hashValue());
    const auto written = boost::json::parse(encode(empty.value()).value()).as_object();
    std::vector<std::string> keys;
    for (const auto& entry : written)
        keys.emplace_back(entry.key());
    EXPECT_EQ(keys,
        (std::vector<std::string>{"bindingIdentifiers", "variations", "isLazy", "layout", "spacing", "contentInset",
            "scrollLayout", "rowSpacing", "columns"}));

    // An unknown arrangement reads vertical; the other keys stay.
    const auto odd = decode<AccessoriesData>(std::string_view(
        R"({"layout": "diagonal", "scrollLayout": "sideways", "spacing": 3, "columns": 4, "isLazy": true,
            "contentInset": {"top": 1, "leading": 2, "bottom": 3, "trailing": 4}, "rowSpacing": "wide"})"));
    ASSERT_TRUE(odd.isSuccess());
    EXPECT_EQ(odd.value().layout, AccessoriesData::Layout::vertical);
    EXPECT_EQ(odd.value().scrollLayout, AccessoriesData::ScrollLayout::vertical);
    EXPECT_EQ(odd.value().spacing, 3);
    EXPECT_EQ(odd.value().columns, 4);
    EXPECT_TRUE(odd.value().isLazy);
    EXPECT_EQ(odd.value().contentInset, (vitrane::ui::CodableEdgeInsets{1, 2, 3, 4}));
    EXPECT_EQ(odd.value().rowSpacing, 8);

    AccessoriesData grid;
    grid.layout = AccessoriesData::Layout::grid;
    grid.scrollLayout = AccessoriesData::ScrollLayout::horizontal;
    const auto back = decode<AccessoriesData>(encode(grid).value());
    ASSERT_TRUE(back.isSuccess());
    EXPECT_EQ(back.value(), grid);
    EXPECT_FALSE(decode<AccessoriesData>(std::string_view("[]")).isSuccess());
}

TEST(SyncedAccessoriesSettings, GridColumnsAreBoundedAndNeverNegative)
{
    EXPECT_EQ(syncedAccessoriesGridColumns(-3), 0u);
    EXPECT_EQ(syncedAccessoriesGridColumns(0), 0u);
    EXPECT_EQ(syncedAccessoriesGridColumns(2), 2u);
    EXPECT_EQ(
        syncedAccessoriesGridColumns(1'000'000'000'000), static_cast<std::size_t>(maximumSyncedAccessoriesColumns));
}

TEST(SyncedAccessoriesManager, OneManagerPerNodeFollowingTheNewestProvider)
{
    AccessoryPackage accessories;
    const auto node = accessoriesNode({});
    // A node read back from its own data: another object with the same state key.
    const auto copy = decodeViewDataOnLargeStack(encodeOnLargeStack(*node).value()).value();
    ASSERT_NE(copy.get(), node.get());
    ASSERT_EQ(copy->statePropertyKey(), node->statePropertyKey());

    const auto first = accessories.provider();
    const auto second = accessories.provider();
    const auto manager = SyncedAccessoriesProviderManager::shared(first, node);
    EXPECT_EQ(manager->syncedAccessoriesMPNs.get(), (std::vector<std::string>{"A", "B"}));
    const auto again = SyncedAccessoriesProviderManager::shared(second, copy);
    EXPECT_EQ(again, manager);
    EXPECT_EQ(manager->packageContentProvider(), second);
    EXPECT_EQ(manager->node(), node);
    EXPECT_EQ(SyncedAccessoriesProviderManager::registered(node->statePropertyKey()), manager);
    EXPECT_NE(SyncedAccessoriesProviderManager::shared(first, accessoriesNode({})), manager);
}

TEST(SyncedAccessoriesManager, AChangedAccessoryListArrivesOnTheNextMainQueueTurn)
{
    AccessoryPackage accessories({"A", "B", "A", ""});
    const auto node = accessoriesNode({});
    const auto manager = SyncedAccessoriesProviderManager::shared(accessories.provider(), node);
    EXPECT_EQ(manager->syncedAccessoriesMPNs.get(), (std::vector<std::string>{"A", "B", "A", ""}));
    testsupport::drainMainLoop();

    int announced = 0;
    auto watch = manager->objectWillChange().sink([&](const auto&) { ++announced; });
    accessories.package()->setAccessories(syncedaccessoriestest::accessories({"C"}));
    EXPECT_EQ(manager->syncedAccessoriesMPNs.get(), (std::vector<std::string>{"A", "B", "A", ""}));
    testsupport::drainMainLoop();
    EXPECT_EQ(manager->syncedAccessoriesMPNs.get(), std::vector<std::string>{"C"});
    EXPECT_EQ(announced, 1);

    // A list equal to the last one is still announced.
    manager->updateAccessoryPartNumbers();
    EXPECT_EQ(announced, 2);

    // Asked again, the manager subscribes afresh: one delivery of the current list, one
    // subscription only (a later change is delivered once).
    SyncedAccessoriesProviderManager::shared(accessories.provider(), node);
    testsupport::drainMainLoop();
    EXPECT_EQ(announced, 3);
    accessories.package()->setAccessories(syncedaccessoriestest::accessories({"D", "E"}));
    testsupport::drainMainLoop();
    EXPECT_EQ(announced, 4);
    EXPECT_EQ(manager->syncedAccessoriesMPNs.get(), (std::vector<std::string>{"D", "E"}));
}

TEST(SyncedAccessoriesManager, ClosingThePackageDropsItsManagers)
{
    auto accessories = std::make_unique<AccessoryPackage>();
    AccessoryPackage other;
    const auto node = accessoriesNode({});
    const auto renamed = accessoriesNode({});
    const auto otherNode = accessoriesNode({});
    const auto manager = SyncedAccessoriesProviderManager::shared(accessories->provider(), node);
    SyncedAccessoriesProviderManager::shared(accessories->provider(), renamed);
    const auto otherManager = SyncedAccessoriesProviderManager::shared(other.provider(), otherNode);
    const auto storedKey = renamed->statePropertyKey();
    renamed->setName("renamed");
    ASSERT_NE(renamed->statePropertyKey(), storedKey);

    accessories->package()->close();
    EXPECT_FALSE(SyncedAccessoriesProviderManager::registered(node->statePropertyKey()));
    // The entry goes by the key it was stored under, whatever the node is called now.
    EXPECT_FALSE(SyncedAccessoriesProviderManager::registered(storedKey));
    EXPECT_EQ(SyncedAccessoriesProviderManager::registered(otherNode->statePropertyKey()), otherManager);
    other.package()->setAccessories(syncedaccessoriestest::accessories({"Z"}));
    testsupport::drainMainLoop();
    EXPECT_EQ(otherManager->syncedAccessoriesMPNs.get(), std::vector<std::string>{"Z"});
    EXPECT_NE(SyncedAccessoriesProviderManager::shared(accessories->provider(), node), manager);
    accessories.reset();
    testsupport::drainMainLoop();

    // Nothing but the table keeps a manager: the package's subscription holds it weakly.
    std::weak_ptr<SyncedAccessoriesProviderManager> weak;
    {
        const auto made = SyncedAccessoriesProviderManager::shared(other.provider(), accessoriesNode({}));
        weak = made;
    }
    other.package()->close();
    EXPECT_TRUE(weak.expired());
}

TEST(SyncedAccessoriesContent, DescriptorsFollowThePartNumbers)
{
    struct Case {
        const char* identifier;
        const char* mpn;
    };
    for (const auto& c : {Case{"syncedAccessories.X", "X"}, Case{"syncedAccessories.X.title", "X"}, Case{"a.b", "a"},
             Case{"plain", "plain"}, Case{"syncedAccessories", "syncedAccessories"}, Case{"", ""},
             Case{"syncedAccessories.", ""}, Case{".a", ""}}) {
        const auto descriptor = SyncedAccessoryContentEntryDescriptor::make(c.identifier);
        ASSERT_TRUE(descriptor) << c.identifier;
        EXPECT_EQ(descriptor->key(), c.mpn) << c.identifier;
        EXPECT_EQ(descriptor->identifier(), std::string("syncedAccessories.") + c.mpn) << c.identifier;
    }

    AccessoryPackage accessories({"A", "B", "A"});
    const auto provider = accessoriesProvider(accessories.provider(), accessoriesNode({}));
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->title(), "Synced Accessories");
    EXPECT_EQ(provider->identifier(), provider->manager()->viewData().statePropertyKey());
    const auto descriptors = provider->entryDescriptors();
    ASSERT_EQ(descriptors.size(), 3u);
    EXPECT_EQ(descriptors[0]->identifier(), "syncedAccessories.A");
    EXPECT_EQ(descriptors[1]->identifier(), "syncedAccessories.B");
    EXPECT_EQ(descriptors[2]->identifier(), descriptors[0]->identifier());
    EXPECT_EQ(provider->entryDescriptor("syncedAccessories.Q.name")->key(), "Q");
    EXPECT_TRUE(provider->rebasedIdentifiers("A.name").empty());
}

TEST(SyncedAccessoriesContent, EntriesAreRebasedOntoTheItemsPartNumber)
{
    AccessoryPackage accessories;
    const auto provider = accessoriesProvider(accessories.provider(), accessoriesNode({}));
    struct Case {
        const char* identifier;
        std::optional<std::string> binding;
        std::optional<std::string> value;
    };
    const std::vector<Case> cases{
        {"A.name", std::string("B"), "Band"},
        {"A.name", std::string("Z"), "Case"},
        {"A.name", std::nullopt, "Case"},
        {"Q.name", std::string("Z"), std::nullopt},
        {"nothing", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto entry = provider->contentEntry(c.identifier, c.binding, std::string("product"));
        ASSERT_TRUE(entry) << c.identifier << " " << c.binding.value_or("-");
        EXPECT_EQ(entry->value, c.value) << c.identifier << " " << c.binding.value_or("-");
        if (!c.value) {
            EXPECT_EQ(*entry, PackageContentProvider::emptyContentDataEntry()) << c.identifier;
        }
    }
    // Content is read at each call: another locale answers at once.
    accessories.package()->setCurrentLocale("fr_FR");
    EXPECT_EQ(provider->contentEntry("A.name", std::string("B"), std::nullopt)->value, "Bracelet");
    EXPECT_EQ(provider->contentEntry("A.name", std::nullopt, std::nullopt)->value, "Étui");
}

TEST(SyncedAccessoriesContent, ValuesPreferTopLevelDictionariesThenFoundDictionariesThenEntries)
{
    AccessoryPackage accessories;
    const auto provider = accessoriesProvider(accessories.provider(), accessoriesNode({}));
    struct Case {
        const char* identifier;
        std::optional<std::string> alternate;
        std::optional<std::string> value;
    };
    const std::vector<Case> cases{
        {"A.name", std::nullopt, "Case"},
        // An entry of the identifier and a top-level dictionary of it with a value: the dictionary.
        {"labels", std::nullopt, "Labels"},
        // A dictionary found below a top-level one.
        {"labels.sub", std::nullopt, "Nested"},
        // The first top-level dictionary of that identifier.
        {"A", std::nullopt, "Accessory A"},
        // A dictionary without a value leaves the entry's.
        {"B", std::nullopt, "B entry"},
        {"missing", std::string("A.name"), "Case"},
        {"missing", std::string("gone"), std::nullopt},
        {"nothing", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto value = provider->value(c.identifier, c.alternate, std::nullopt);
        EXPECT_EQ(valueText(value), c.value) << c.identifier;
        if (value) {
            EXPECT_FALSE(value->collectionValue) << c.identifier;
        }
    }
}

TEST(SyncedAccessoriesContent, AccessoryDictionariesFollowThePartNumbers)
{
    AccessoryPackage accessories({"A", "B", "C", "A", "", "Z"});
    const auto provider = accessoriesProvider(accessories.provider(), accessoriesNode({}));
    const auto dictionaries = provider->subdictionaries();
    ASSERT_EQ(dictionaries.size(), 3u);
    EXPECT_EQ(dictionaries[0].identifier, "A");
    EXPECT_EQ(dictionaries[0].value, "Accessory A");
    EXPECT_EQ(dictionaries[1].identifier, "B");
    EXPECT_EQ(dictionaries[2].value, "Accessory A");
}
