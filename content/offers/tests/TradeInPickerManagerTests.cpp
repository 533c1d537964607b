#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "content/customdata/VariableCustomDataAccessor.h"
#include "content/offers/TradeInPickerManager.h"
#include "content/offers/tests/OfferTestContent.h"
#include "content/offers/tests/TradeInPickerTestContent.h"

using namespace offertest;
using namespace tradeintest;
namespace vui = vitrane::ui;

namespace {

std::vector<std::string> groupKeys(const std::map<std::string, std::vector<TradeInDevice>>& groups)
{
    std::vector<std::string> keys;
    for (const auto& [key, devices] : groups)
        keys.push_back(key);
    return keys;
}

} // namespace

TEST(TradeInPickerViewDataTests, EmptyObjectReadsTheTableDefaultsAndTheDefaultInstanceHasNoDelay)
{
    const auto read = foundation::coding::decode<TradeInPickerViewData>("{}");
    ASSERT_TRUE(read.isSuccess());
    const auto& data = read.value();
    EXPECT_EQ(data.bindingIdentifier, "");
    EXPECT_EQ(data.numberOfColumns, 2);
    EXPECT_EQ(data.columnSpacing, 15);
    EXPECT_EQ(data.rowSpacing, 15);
    EXPECT_EQ(data.gridPadding, vui::PaddingInfo{});
    EXPECT_EQ(data.capacityPickerAnimation, vui::AnimationInfo{});
    EXPECT_EQ(data.capacityPickerCascadeAnimationDelay, 0.1);
    EXPECT_TRUE(data.autoScrollToPreviousSelection);
    EXPECT_TRUE(data.animateScrollToPreviousSelection);
    EXPECT_TRUE(data.variations.empty());

    auto withoutDelay = data;
    withoutDelay.capacityPickerCascadeAnimationDelay = 0;
    EXPECT_EQ(withoutDelay, TradeInPickerViewData::defaultValue());
    EXPECT_NE(data, TradeInPickerViewData::defaultValue());

    // Bad values keep their defaults one by one; only a payload that is no object fails.
    const auto mixed = foundation::coding::decode<TradeInPickerViewData>(
        R"({"numberOfColumns": "three", "rowSpacing": 4, "autoScrollToPreviousSelection": null})");
    ASSERT_TRUE(mixed.isSuccess());
    EXPECT_EQ(mixed.value().numberOfColumns, 2);
    EXPECT_EQ(mixed.value().rowSpacing, 4);
    EXPECT_TRUE(mixed.value().autoScrollToPreviousSelection);
    EXPECT_TRUE(foundation::coding::decode<TradeInPickerViewData>("[1]").isFailure());

    const auto written = foundation::coding::encode(TradeInPickerViewData::defaultValue());
    ASSERT_TRUE(written.isSuccess());
    const auto object = boost::json::parse(written.value()).as_object();
    EXPECT_EQ(object.size(), 10u);
    EXPECT_EQ(object.at("capacityPickerCascadeAnimationDelay").to_number<double>(), 0);
    const auto back = foundation::coding::decode<TradeInPickerViewData>(written.value());
    EXPECT_EQ(back.value(), TradeInPickerViewData::defaultValue());
}

TEST(TradeInPickerViewDataTests, NoTradeInIsNoneWithAPresentOrderOfZero)
{
    const auto& none = noTradeIn();
    EXPECT_EQ(none.tradeInId, "none");
    EXPECT_EQ(none.maxValue, 0);
    EXPECT_EQ(none.displayMaxValue, "");
    EXPECT_EQ(none.capacity, std::nullopt);
    EXPECT_EQ(none.order, std::optional<std::int64_t>(0));
}

class TradeInPickerManagerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const auto& world : worlds_)
            TradeInPickerManager::removeManagers(*world->package());
        testsupport::drainMainLoop();
    }
    OfferPackage& world(const ContentData& content)
    {
        worlds_.push_back(std::make_unique<OfferPackage>(content));
        return *worlds_.back();
    }
    std::shared_ptr<TradeInPickerManager> manager(
        OfferPackage& world, const std::string& settings = "{}", const std::string& name = "picker")
    {
        return TradeInPickerManager::shared(world.provider(), pickerNode(settings, name));
    }

    std::vector<std::unique_ptr<OfferPackage>> worlds_;
};

TEST_F(TradeInPickerManagerTest, AVariationWithoutTheDelayResolvesItsOwnDefault)
{
    auto& package = world(tradeInContent({}));
    auto node = pickerNode(R"({"capacityPickerCascadeAnimationDelay": 0.5})", "varied");
    node->setVariations({settingsVariation(vui::Condition::never(), R"({"capacityPickerCascadeAnimationDelay": 2})"),
        settingsVariation(vui::Condition::any(), R"({"numberOfColumns": 4})")});
    const auto picker = TradeInPickerManager::shared(package.provider(), node);
    ASSERT_EQ(picker->customData().variations.size(), 2u);
    // The holding variation omits the delay: its 0.1 differs from the default instance's 0.
    EXPECT_EQ(resolvedValue(*picker, &TradeInPickerViewData::capacityPickerCascadeAnimationDelay), 0.1);
    EXPECT_EQ(resolvedValue(*picker, &TradeInPickerViewData::numberOfColumns), 4);

    // General data that does not read gives the default instance.
    const auto unreadable = TradeInPickerManager::shared(package.provider(), pickerNode("[]", "unreadable"));
    EXPECT_EQ(unreadable->customData(), TradeInPickerViewData::defaultValue());
}

TEST_F(TradeInPickerManagerTest, GroupsFollowTheCollectionWhileTheIdsListEveryDevice)
{
    const std::vector<TradeInDevice> devices = {device("A", "64GB", 5), device("B", std::nullopt, -1),
        device("A", "128GB", 1), device("C"), device("D", "32GB", 1)};
    struct Case {
        const char* name;
        std::string binding;
        std::optional<std::vector<std::string>> collected;
        std::vector<std::string> groups;
    };
    const Case cases[] = {
        {"a binding naming no dictionary", "elsewhere", std::vector<std::string>{"A"}, {"A", "B", "C", "D", "none"}},
        {"an empty binding", "", std::vector<std::string>{"A"}, {"A", "B", "C", "D", "none"}},
        {"an empty collection", "rootTrade", std::vector<std::string>{}, {"none"}},
        {"a collection without a list", "rootTrade", std::nullopt, {"A", "B", "C", "D", "none"}},
        {"a collection of two", "rootTrade", std::vector<std::string>{"D", "A", "X"}, {"A", "D", "none"}},
    };
    int serial = 0;
    for (const auto& c : cases) {
        auto& package = world(tradeInContent(devices, c.collected));
        const auto picker
            = manager(package, R"({"bindingIdentifier": ")" + c.binding + R"("})", "groups" + std::to_string(++serial));
        const auto groups = picker->groupedTradeInDevices();
        EXPECT_EQ(groupKeys(groups), c.groups) << c.name;
        EXPECT_EQ(groups.at("none"), std::vector<TradeInDevice>{noTradeIn()}) << c.name;
        if (groups.contains("A")) {
            // One model's capacities in content order.
            EXPECT_EQ(groups.at("A"), (std::vector<TradeInDevice>{devices[0], devices[2]})) << c.name;
        }
        // By the order of each id's last device (A: 1), absent counting 0; ties in content order.
        EXPECT_EQ(picker->allTradeInDeviceIds(), (std::vector<std::string>{"none", "B", "C", "A", "D"})) << c.name;
    }

    auto& empty = world(tradeInContent({}));
    EXPECT_EQ(groupKeys(manager(empty, "{}", "empty")->groupedTradeInDevices()), std::vector<std::string>{"none"});
    EXPECT_EQ(manager(empty, "{}", "empty")->allTradeInDeviceIds(), std::vector<std::string>{"none"});
}

TEST_F(TradeInPickerManagerTest, TheSelectionLivesInTheOfferManager)
{
    const auto a64 = device("A", "64GB");
    const auto bare = device("A");
    auto& package = world(tradeInContent({a64, bare, device("none", std::nullopt, std::nullopt, 0)}));
    const auto picker = manager(package);
    const auto& offers = *picker->offerManager();
    EXPECT_EQ(picker->selectedTradeInDevice(), std::nullopt);

    picker->setSelectedTradeInDevice(a64);
    EXPECT_EQ(offers.selectedTradeInIdentifier().get(), std::optional<std::string>("A"));
    EXPECT_EQ(offers.selectedTradeInCapacity().get(), std::optional<std::string>("64GB"));
    EXPECT_EQ(picker->selectedTradeInDevice(), a64);

    // An absent capacity is stored as such, and only the device without one reads back.
    picker->setSelectedTradeInDevice(bare);
    EXPECT_EQ(offers.selectedTradeInCapacity().get(), std::nullopt);
    EXPECT_EQ(picker->selectedTradeInDevice(), bare);

    // The identifier is stored first: the first recomputation sees it with the old capacity.
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> seen;
    picker->setSelectedTradeInDevice(a64);
    auto watch = offers.paymentTypeOptions().publisher().sink([&](const auto&) {
        seen.emplace_back(offers.selectedTradeInIdentifier().get(), offers.selectedTradeInCapacity().get());
    });
    seen.clear(); // a subscription hears the current value first
    picker->setSelectedTradeInDevice(noTradeIn());
    watch.cancel();
    EXPECT_EQ(offers.selectedTradeInIdentifier().get(), std::nullopt);
    EXPECT_EQ(offers.selectedTradeInCapacity().get(), std::nullopt);
    EXPECT_EQ(picker->selectedTradeInDevice(), std::nullopt);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().first, std::nullopt);
    EXPECT_EQ(seen.front().second, std::optional<std::string>("64GB"));

    // Equal to the no-trade-in device but for one field: a real choice of the id "none".
    auto almost = noTradeIn();
    almost.order.reset();
    picker->setSelectedTradeInDevice(almost);
    EXPECT_EQ(offers.selectedTradeInIdentifier().get(), std::optional<std::string>("none"));
    EXPECT_EQ(picker->selectedTradeInDevice(), device("none", std::nullopt, std::nullopt, 0));

    // A choice matching no device reads as absent.
    picker->setSelectedTradeInDevice(device("Z", "1TB"));
    EXPECT_EQ(picker->selectedTradeInDevice(), std::nullopt);
    picker->setSelectedTradeInDevice(std::nullopt);
    EXPECT_EQ(offers.selectedTradeInIdentifier().get(), std::nullopt);
}

TEST_F(TradeInPickerManagerTest, OneManagerPerNodeUntilItsPackageCloses)
{
    auto& first = world(tradeInContent({device("A")}));
    auto& second = world(tradeInContent({device("B")}));
    const auto node = pickerNode("{}", "shared");
    const auto earlier = first.provider();
    const auto later = first.provider();
    const auto made = TradeInPickerManager::shared(earlier, node);
    const auto again = TradeInPickerManager::shared(later, node);
    EXPECT_EQ(again, made);
    EXPECT_EQ(again->packageContentProvider(), later);
    EXPECT_EQ(again->offerManager()->contentProvider(), later);
    EXPECT_EQ(&again->viewData(), node.get());

    const auto foreignNode = pickerNode("{}", "foreign");
    TradeInPickerManager::shared(second.provider(), foreignNode);
    first.package()->close();
    EXPECT_FALSE(TradeInPickerManager::registered(node->statePropertyKey()));
    EXPECT_TRUE(TradeInPickerManager::registered(foreignNode->statePropertyKey()));
    // A manager fetched after the close is a new one.
    EXPECT_NE(TradeInPickerManager::shared(second.provider(), node), made);
}
