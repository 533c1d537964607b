#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/backend/OffersDictionary.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;
using foundation::coding::decode;
using foundation::coding::encode;

namespace {
constexpr const char* plan
    = R"({"offerId":"o","displayPrice":"$1","price":1,"order":0,"groupOrder":0,"groupName":"g"})";

std::string offer(const std::string& extra = "")
{
    return R"({)" + extra + R"("payMonthly":[)" + plan + R"(],"payInFull":[]})";
}
} // namespace

TEST(Offers, OfferSetsAreLenientAndTheOtherRecordsStrict)
{
    const auto set = decode<OffersDictionary>(R"({"name":"n","selfCheckoutEnabled":"yes","valueAddedTaxIncluded":true,
        "withTradeIn":[)"
        + offer() + "," + offer(R"("tradeInId":5,)") + R"(],"withNoTradeIn":)" + offer() + "}");
    ASSERT_TRUE(set.isSuccess());
    EXPECT_TRUE(set.value().offersWithTradeIn.empty());
    EXPECT_FALSE(set.value().selfCheckoutEnabled);
    EXPECT_TRUE(set.value().valueAddedTaxIncluded);
    EXPECT_EQ(set.value().name, "n");

    EXPECT_TRUE(decode<OffersDictionary>(R"({"name":"n","withTradeIn":[]})").isFailure());
    EXPECT_TRUE(decode<Offer>(offer(R"("tradeInId":5,)")).isFailure());
    EXPECT_TRUE(decode<OfferPlan>(R"({"offerId":"o","displayPrice":"$1","price":1})").isFailure());
    EXPECT_TRUE(
        decode<TradeInDevice>(R"({"tradeInId":"t","maxValue":1,"displayMaxValue":"1","order":"1"})").isFailure());
    EXPECT_TRUE(decode<OfferLookup>(R"({"customClassCode":"a","customSubClassCode":"b","capacity":"c"})").isFailure());

    // Absent optionals are left out and read back absent.
    const auto bare = decode<Offer>(offer(R"("tradeInId":null,)")).value();
    const auto written = encode(bare).value();
    EXPECT_EQ(written.find("tradeInId"), std::string::npos);
    EXPECT_EQ(written.find("capacity"), std::string::npos);
    EXPECT_EQ(decode<Offer>(written).value(), bare);
}

TEST(Offers, PaymentTypesAndOrderings)
{
    Offer inFull;
    inFull.payInFullPlans.resize(1);
    EXPECT_EQ(inFull.paymentTypes(), std::vector{PaymentType::payInFull});
    EXPECT_TRUE(Offer{}.paymentTypes().empty());
    Offer both = inFull;
    both.payMonthlyPlans.resize(2);
    EXPECT_EQ(both.paymentTypes(), (std::vector{PaymentType::payMonthly, PaymentType::payInFull}));
    OffersDictionary set;
    set.offerWithNoTradeIn = both;
    set.offersWithTradeIn = {inFull, inFull};
    EXPECT_EQ(set.paymentTypes(), std::vector{PaymentType::payInFull});

    TradeInDevice absent, zero, negative;
    zero.order = 0;
    negative.order = -1;
    EXPECT_FALSE(absent < zero || zero < absent);
    EXPECT_TRUE(negative < absent && negative < zero);
    EXPECT_NE(absent, zero);

    OfferPlan cheap, dear, alsoCheap;
    cheap.price = alsoCheap.price = 1;
    alsoCheap.offerId = "other";
    dear.price = 2;
    EXPECT_TRUE(cheap < dear && !(cheap < alsoCheap) && !(alsoCheap < cheap));
    EXPECT_TRUE((OfferGroup{"b", 1} < OfferGroup{"a", 2}));
}

TEST(Offers, CapacityInGigabytes)
{
    const std::pair<const char*, std::int64_t> cases[] = {
        {"128GB", 128},
        {"256gb", 256},
        {"1TB", 1000},
        {"2tb", 2000},
        {"+4GB", 4},
        {"-4GB", -4},
        {"64 GB", 0},
        {"1.5TB", 0},
        {"512", 0},
        {"", 0},
        {"GB", 0},
        {"+-4GB", 0},
        {"1,000GB", 0},
        {"99999999999999999999GB", 0},
        {"9223372036854775807GB", 9223372036854775807},
        {"9223372036854775TB", 9223372036854775000},
        // Terabytes whose gigabytes leave the 64-bit range.
        {"9223372036854776TB", 0},
        {"9223372036854775807TB", 0},
        {"-9223372036854775808TB", 0},
    };
    for (const auto& [text, gigabytes] : cases)
        EXPECT_EQ(capacityInGigabytes(text), gigabytes) << text;
}
