#include <gtest/gtest.h>

#include "content/offers/tests/OfferTestContent.h"

using namespace offertest;

namespace {

const Product pricingHero = product("PH", "X1");

class OfferPricing : public ::testing::Test {
protected:
    std::shared_ptr<OfferProviderManager> managerFor(const ContentData& content)
    {
        world_.emplace(content, std::vector<Product>{pricingHero});
        return world_->manager();
    }
    std::optional<OfferPackage> world_;
};

} // namespace

TEST_F(OfferPricing, CapacitiesAreDistinctBySizeAndASelectionMatchesInAnyCase)
{
    const auto manager = managerFor(phoneContent());
    EXPECT_EQ(manager->capacityOptions().get(), (std::vector<std::string>{"128GB", "256gb", "1TB"}));
    EXPECT_EQ(manager->heroProductClassCode(), "PH.X1");
    EXPECT_EQ(manager->offerLookupsForCurrentDevice()->size(), 4u);
    ASSERT_EQ(manager->offersForCurrentDevice()->size(), 2u);

    manager->setSelectedCapacity("128gb");
    EXPECT_EQ(manager->selectedOfferCode(), "PH.X1.128");
    manager->setSelectedCapacity("512GB");
    EXPECT_EQ(manager->selectedOfferCode(), std::nullopt);
    EXPECT_TRUE(manager->allFilteredOffers()->empty());
}

TEST_F(OfferPricing, TradeInOffersFollowTheTradeInCapacity)
{
    auto content = phoneContent();
    content.config.flags.showMonthlyAndInFullOfferSeparately = false;
    const auto manager = managerFor(content);
    manager->setSelectedCapacity("128GB");
    manager->setSelectedTradeInIdentifier("T1");
    // An offer without capacity always counts; the 64GB one only for that trade-in capacity.
    const struct {
        std::optional<std::string> tradeInCapacity;
        std::vector<std::string> inFull;
    } cases[] = {{std::nullopt, {"T1F"}}, {"128GB", {"T1F"}}, {"64GB", {"T1F", "T1F64"}}, {"64gb", {"T1F", "T1F64"}}};
    for (const auto& each : cases) {
        manager->setSelectedTradeInCapacity(each.tradeInCapacity);
        EXPECT_EQ(offerIds(manager->payInFullPlans()), each.inFull) << each.tradeInCapacity.value_or("none");
    }
    EXPECT_EQ(offerIds(manager->allFilteredOffers()), (std::vector<std::string>{"T1F", "T1F64", "T1M"}));
    EXPECT_EQ(manager->paymentTypeOptions().get(),
        (std::vector<PaymentType>{PaymentType::payMonthly, PaymentType::payInFull}));
}

TEST_F(OfferPricing, PlansShownFollowThePaymentSwitchAndTheirMarkers)
{
    const struct {
        bool separately;
        PaymentType selected;
        std::vector<std::string> shown;
    } cases[] = {{true, PaymentType::payMonthly, {"M128"}}, {true, PaymentType::payInFull, {"F128"}},
        {false, PaymentType::payMonthly, {"F128", "M128"}}};
    for (const auto& each : cases) {
        auto content = phoneContent();
        content.config.flags.showMonthlyAndInFullOfferSeparately = each.separately;
        const auto manager = managerFor(content);
        manager->setSelectedCapacity("128GB");
        manager->setSelectedPaymentType(each.selected);
        EXPECT_EQ(offerIds(manager->allFilteredOffers()), each.shown) << each.separately;
        EXPECT_EQ(offerIds(manager->allFilteredOffersSorted()),
            (std::vector<std::string>(each.shown.rbegin(), each.shown.rend())))
            << "sorted by order";
    }
}

TEST_F(OfferPricing, AMarkerNamesExactlyOneOfferAndMonthlyWinsTheRecord)
{
    auto content = contentWithKeys({"x$$A12$$", "$$B$$"});
    content.config.flags.showMonthlyAndInFullOfferSeparately = false;
    content.offerLookups = std::vector<OfferLookup>{{"PH", "X1", "1", "64GB"}};
    content.offers = std::vector<OffersDictionary>{offers("PH.X1.1",
        offer(std::nullopt, std::nullopt, {plan("A1", 1, 0, "g2", 2), plan("B", 1, 3, "g1", 1)},
            {plan("B", 2, 1, "g1", 1), plan("A12", 3, 2, "g2", 2)}))};
    const auto manager = managerFor(content);
    manager->setSelectedCapacity("64GB");
    EXPECT_EQ(offerIds(manager->allFilteredOffers()), (std::vector<std::string>{"B", "B", "A12"}));
    EXPECT_EQ(manager->offerPaymentTypeCache().at("B"), PaymentType::payMonthly);
    EXPECT_EQ(manager->offerPaymentTypeCache().at("A1"), PaymentType::payInFull);
    EXPECT_EQ(manager->sortedGroupNames().get(), (std::vector<std::string>{"g1", "g2"}));
    const auto& grouped = manager->groupedFilteredOffers().get();
    ASSERT_EQ(grouped.size(), 2u);
    EXPECT_EQ(offerIds(grouped.at("g1")), (std::vector<std::string>{"B", "B"}));
    EXPECT_EQ(grouped.at("g1").front().price, 2) << "in plan order";
    EXPECT_EQ(offerIds(grouped.at("g2")), (std::vector<std::string>{"A12"}));
}

TEST_F(OfferPricing, LowestPricesTakeTheEarlierOfEqualPlansAndTheDefaultTradeIn)
{
    const auto manager = managerFor(phoneContent());
    EXPECT_EQ(manager->lowestPayInFullPriceWithNoTradeIn(), "$F128") << "ties keep the earlier dictionary";
    EXPECT_EQ(manager->lowestMonthlyPriceWithNoTradeIn(), "$M128");
    EXPECT_EQ(manager->defaultTradeInIdentifier(), "D");
    EXPECT_EQ(manager->lowestPayInFullPriceWithTradeIn(), "$DF");
    EXPECT_EQ(manager->defaultTradeInDeviceCapacity(), "128GB");
    ASSERT_TRUE(manager->lowestMonthlyOfferWithDefaultTradeIn());
    EXPECT_EQ(manager->lowestMonthlyOfferWithDefaultTradeIn()->offerId, "DM");
    EXPECT_TRUE(manager->tradeInSelectionSupported().get());
}

TEST_F(OfferPricing, AnEmptyDefaultTradeInMatchesOnlyOffersForTheEmptyTradeIn)
{
    auto content = phoneContent();
    content.defaultTradeInLookup.reset();
    content.offers = std::vector<OffersDictionary>{offers("PH.X1.128", offer(std::nullopt, std::nullopt, {}),
        {offer(std::nullopt, "1GB", {plan("none", 1)}), offer("", "2GB", {plan("empty", 5)}),
            offer("T1", "3GB", {plan("other", 2)})})};
    const auto manager = managerFor(content);
    EXPECT_EQ(manager->defaultTradeInIdentifier(), "");
    EXPECT_EQ(manager->lowestPayInFullPriceWithTradeIn(), "$empty");
    EXPECT_EQ(manager->defaultTradeInDeviceCapacity(), "2GB");
    EXPECT_EQ(manager->lowestPayInFullPriceWithNoTradeIn(), std::nullopt);
}

TEST_F(OfferPricing, TradeInDeviceValueTakesTheLowestOrderAnAbsentOneCountingZero)
{
    auto content = phoneContent();
    content.tradeInDevices
        = std::vector<TradeInDevice>{{"T1", 0, "two", "64GB", 2}, {"T1", 0, "absent", "128GB", std::nullopt},
            {"T1", 0, "one", "64GB", 1}, {"T9", 0, "elsewhere", std::nullopt, -1}};
    const auto manager = managerFor(content);
    EXPECT_EQ(manager->selectedTradeInDeviceMaxValue(), std::nullopt);
    manager->setSelectedTradeInIdentifier("T1");
    EXPECT_EQ(manager->selectedTradeInDeviceMaxValue(), "absent");
    manager->setSelectedTradeInCapacity("64GB");
    EXPECT_EQ(manager->selectedTradeInDeviceMaxValue(), "one");
    manager->setSelectedTradeInCapacity("64gb");
    EXPECT_EQ(manager->selectedTradeInDeviceMaxValue(), std::nullopt) << "device capacities match exactly";
}

TEST_F(OfferPricing, WithoutAHeroProductNothingMatchesAfterARefresh)
{
    auto content = phoneContent();
    world_.emplace(content, std::vector<Product>{});
    const auto manager = world_->manager();
    // Made without a hero product, the manager has computed nothing.
    EXPECT_TRUE(manager->capacityOptions()->empty());
    EXPECT_TRUE(manager->tradeInSelectionSupported().get());
    EXPECT_FALSE(manager->offersForCurrentDevice());
    manager->refresh();
    EXPECT_EQ(manager->heroProductClassCode(), ".");
    EXPECT_TRUE(manager->capacityOptions()->empty());
    EXPECT_TRUE(manager->paymentTypeOptions()->empty());
    EXPECT_FALSE(manager->tradeInSelectionSupported().get());
    ASSERT_TRUE(manager->offersForCurrentDevice());
    EXPECT_TRUE(manager->offersForCurrentDevice()->empty());
    EXPECT_EQ(manager->lowestPayInFullPriceWithNoTradeIn(), std::nullopt);
}
