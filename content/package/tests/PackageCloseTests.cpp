#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/complex/CollectionPickerManager.h"
#include "content/complex/RuntimeURLGeneratorManager.h"
#include "content/offers/TradeInPickerManager.h"
#include "content/package/Package.h"
#include "content/package/PackageCloseHooks.h"
#include "content/productcomponents/CurrentProductProviderManager.h"
#include "content/productcomponents/PersonalizedCompareManager.h"
#include "content/productcomponents/SyncedAccessoriesProviderManager.h"
#include "content/providers/PackageContentProvider.h"
#include "testsupport/MainLoop.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
using vitrane::ui::ViewData;

namespace {

// Closing a package removes its view managers registry by registry: the collection pickers', the
// offer provider's, the personalised compares' (which then clears the selected device), the
// trade-in pickers', the current products', the synced accessories' and the runtime URL
// generators'. At the moment the compare managers clear the selection, the registries before them
// are empty and those after them still hold the package's managers.
TEST(PackageClose, ViewManagersAreRemovedRegistryByRegistryInOrder)
{
    const auto package = Package::make();
    const auto provider = PackageContentProvider::make(package);
    const auto pickerNode = std::make_shared<ViewData>();
    const auto compareNode = std::make_shared<ViewData>();
    const auto tradeInNode = std::make_shared<ViewData>();
    const auto currentNode = std::make_shared<ViewData>();
    const auto accessoriesNode = std::make_shared<ViewData>();
    const auto generatorNode = std::make_shared<ViewData>();
    const auto picker = CollectionPickerManager::manager(provider, pickerNode);
    const auto compare = PersonalizedCompareManager::shared(nullptr, package, compareNode);
    const auto tradeIn = TradeInPickerManager::shared(provider, tradeInNode);
    const auto current = CurrentProductProviderManager::shared(provider, currentNode);
    const auto accessories = SyncedAccessoriesProviderManager::shared(provider, accessoriesNode);
    const auto generator = RuntimeURLGeneratorManager::shared(package, nullptr, generatorNode, provider);
    ASSERT_TRUE(picker && compare && tradeIn && current && accessories && generator);

    const auto pickerKey = pickerNode->statePropertyKey();
    const auto compareKey = compareNode->statePropertyKey();
    const auto tradeInKey = tradeInNode->statePropertyKey();
    const auto currentKey = currentNode->statePropertyKey();
    const auto accessoriesKey = accessoriesNode->statePropertyKey();
    const auto generatorKey = generatorNode->statePropertyKey();
    ASSERT_TRUE(CollectionPickerManager::registered(pickerKey) && TradeInPickerManager::registered(tradeInKey));

    struct Seen {
        bool picker, compare, tradeIn, current, accessories, generator;
        bool operator==(const Seen&) const = default;
    };
    std::optional<Seen> whenCleared;
    bool first = true;
    auto subscription = PersonalizedCompareManager::globallySelectedDeviceSubject().sink(
        [&](const std::optional<std::string>& selected) {
            // The current value comes first, on subscribing.
            if (std::exchange(first, false) || selected)
                return;
            whenCleared = Seen{static_cast<bool>(CollectionPickerManager::registered(pickerKey)),
                static_cast<bool>(PersonalizedCompareManager::registered(compareKey)),
                static_cast<bool>(TradeInPickerManager::registered(tradeInKey)),
                static_cast<bool>(CurrentProductProviderManager::registered(currentKey)),
                static_cast<bool>(SyncedAccessoriesProviderManager::registered(accessoriesKey)),
                static_cast<bool>(RuntimeURLGeneratorManager::registered(generatorKey))};
        });

    package->close();
    ASSERT_TRUE(whenCleared.has_value());
    EXPECT_EQ(*whenCleared, (Seen{false, false, true, true, true, true}));
    EXPECT_FALSE(TradeInPickerManager::registered(tradeInKey));
    EXPECT_FALSE(CurrentProductProviderManager::registered(currentKey));
    EXPECT_FALSE(SyncedAccessoriesProviderManager::registered(accessoriesKey));
    EXPECT_FALSE(RuntimeURLGeneratorManager::registered(generatorKey));
    testsupport::drainMainLoop();
}

// The hooks the feature folders register run by rank whatever order they were registered in,
// and hooks of one rank in the order they were added; the standard list is the closing order.
TEST(PackageClose, HooksRunByRankThenInOrderAdded)
{
    PackageCloseHooks hooks;
    std::vector<std::string> ran;
    const auto hook = [&ran](std::string name) { return [&ran, name](const Package&) { ran.push_back(name); }; };
    hooks.add(700, "late", hook("late"));
    hooks.add(100, "first", hook("first"));
    hooks.add(400, "middle", hook("middle"));
    hooks.add(100, "first again", hook("first again"));
    const auto package = Package::make();
    hooks.run(*package);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "first again", "middle", "late"}));
    EXPECT_EQ(hooks.names(), ran);

    EXPECT_EQ(PackageCloseHooks::standard().names(),
        (std::vector<std::string>{"collection pickers", "offer provider", "personalised compares", "trade-in pickers",
            "current products", "synced accessories", "runtime-URL generators", "content providers"}));
}

} // namespace
