#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "content/offers/OffersFilterData.h"
#include "platform/ui/graphics/Appearance.h"
#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/Variation.h"
#include "viewengine/provider/ContentProvider.h"

using namespace vitrane::core;

TEST(OffersFilterDataTests, ReadsLenientlyKeyByKey)
{
    const auto empty = testsupport::decoded<OffersFilterData>("{}");
    EXPECT_EQ(empty, OffersFilterData::defaultValue());
    EXPECT_EQ(empty.clearButtonImage, "xmark.circle");
    EXPECT_EQ(empty.itemsRowSpacing, 8);
    EXPECT_EQ(empty.clearButtonFont.fontSize, -1);
    EXPECT_EQ(empty.clearButtonColor.alpha, 1);

    // A text where a number belongs loses that key only.
    const auto mixed = testsupport::decoded<OffersFilterData>(R"({"itemsRowSpacing": "12", "clearButtonImage": "xmark",
        "itemsRowPadding": {"allAroundPadding": 4}, "capacitiesAccessibilityTreatment": 9,
        "onPayMonthlySelectedActions": [{"action": "setData", "key": "monthly"}], "other": 1})");
    EXPECT_EQ(mixed.itemsRowSpacing, 8);
    EXPECT_EQ(mixed.clearButtonImage, "xmark");
    EXPECT_EQ(mixed.itemsRowPadding.allAroundPadding, 4);
    EXPECT_EQ(mixed.capacitiesAccessibilityTreatment, vitrane::ui::ContentSizeCategory::accessibilityExtraLarge);
    EXPECT_EQ(mixed.onPayMonthlySelectedActions.size(), 1u);
    EXPECT_TRUE(testsupport::failsToDecode<OffersFilterData>("[]"));
    EXPECT_TRUE(testsupport::failsToDecode<OffersFilterData>("7"));
}

TEST(OffersFilterDataTests, WritesThirteenKeysAndTheSizeCategoriesOnlyWhenPresent)
{
    const auto written = testsupport::encoded(OffersFilterData()).as_object();
    EXPECT_EQ(written.size(), 13u);
    for (const auto* key :
        {"tradeInAccessibilityTreatment", "paymentTypeAccessibilityTreatment", "capacitiesAccessibilityTreatment"})
        EXPECT_FALSE(written.contains(key)) << key;
    for (const auto* key : {"clearButtonImage", "clearButtonColor", "clearButtonOffset", "clearButtonFont",
             "clearButtonPadding", "itemsRowPadding", "itemsRowSpacing", "onAppearFromTopActions",
             "onDisappearToTopActions", "onPayInFullSelectedActions", "onPayMonthlySelectedActions",
             "onCapacitySelectionChangedActions", "variations"})
        EXPECT_TRUE(written.contains(key)) << key;

    OffersFilterData record;
    record.tradeInAccessibilityTreatment = vitrane::ui::ContentSizeCategory::extraSmall;
    record.capacitiesAccessibilityTreatment = vitrane::ui::ContentSizeCategory::accessibilityExtraExtraExtraLarge;
    record.clearButtonOffset = {3, -2};
    record.clearButtonFont.fontWeight = "bold";
    const auto full = testsupport::encoded(record).as_object();
    EXPECT_EQ(full.size(), 15u);
    EXPECT_EQ(full.at("tradeInAccessibilityTreatment").as_int64(), 0);
    EXPECT_EQ(full.at("capacitiesAccessibilityTreatment").as_int64(), 11);

    // What is written reads back equal, variations included, and equal records hash alike.
    OffersFilterData varied = record;
    varied.itemsRowSpacing = 20;
    record.variations.push_back({"wide", vitrane::ui::Condition::any(), varied});
    const auto back = testsupport::decoded<OffersFilterData>(boost::json::serialize(testsupport::encoded(record)));
    EXPECT_EQ(back, record);
    EXPECT_EQ(back.hashValue(), record.hashValue());
    auto other = back;
    other.variations.clear();
    EXPECT_NE(other, record);
}
