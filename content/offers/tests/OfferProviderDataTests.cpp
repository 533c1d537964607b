#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "content/offers/OfferProviderData.h"
#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/conditions/Condition.h"

using namespace vitrane::core;

TEST(OfferProviderDataTests, ReadsLenientlyKeyByKeyAndWritesEveryKey)
{
    const auto empty = testsupport::decoded<OfferProviderData>("{}");
    EXPECT_EQ(empty, OfferProviderData::defaultValue());
    EXPECT_TRUE(empty.variations.empty());

    const auto mixed = testsupport::decoded<OfferProviderData>(
        R"({"payInFullLabel": 5, "payMonthlyLabel": "monthly", "capacityCollectionEntryIdentifier": "caps", "other": 1})");
    EXPECT_EQ(mixed.payInFullLabel, "");
    EXPECT_EQ(mixed.payMonthlyLabel, "monthly");
    EXPECT_EQ(mixed.capacityCollectionEntryIdentifier, "caps");

    for (const auto& record : {empty, mixed}) {
        const auto written = testsupport::encoded(record).as_object();
        EXPECT_EQ(written.size(), 4u);
        for (const auto* key : {"capacityCollectionEntryIdentifier", "payMonthlyLabel", "payInFullLabel", "variations"})
            EXPECT_TRUE(written.contains(key)) << key;
        EXPECT_EQ(testsupport::decoded<OfferProviderData>(boost::json::serialize(written)), record);
    }
    EXPECT_TRUE(testsupport::failsToDecode<OfferProviderData>("[]"));
}

TEST(OfferProviderDataTests, VariationsReadBackEqualAndCountInEquality)
{
    OfferProviderData record;
    record.payInFullLabel = "full";
    OfferProviderData varied = record;
    varied.payInFullLabel = "in full";
    record.variations.push_back({"holds", vitrane::ui::Condition::any(), varied});
    const auto back = testsupport::decoded<OfferProviderData>(boost::json::serialize(testsupport::encoded(record)));
    EXPECT_EQ(back, record);
    EXPECT_EQ(back.hashValue(), record.hashValue());
    OfferProviderData plain;
    plain.payInFullLabel = "full";
    EXPECT_NE(plain, record);
}
