#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>

#include "content/complex/TextCollectionData.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;
using Counts = std::map<std::int64_t, std::int64_t>;

TEST(TextCollectionColumns, ItemsAreSharedOverTheColumnsWithoutAnExplicitCount)
{
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* what;
        std::int64_t items;
        std::int64_t columns;
        Counts explicitCounts;
        Counts expected;
    };
    const std::vector<Case> cases{
        {"even share, remainder first", 7, 3, {}, {{0, 3}, {1, 2}, {2, 2}}},
        {"an explicit middle column", 7, 3, {{1, 5}}, {{0, 1}, {1, 5}, {2, 1}}},
        {"more than the items", 4, 2, {{0, 9}}, {{0, 9}, {1, 0}}},
        {"at or above the column count and negative counts are ignored", 7, 3, {{3, 4}, {7, 1}, {2, -3}},
            {{0, 3}, {1, 2}, {2, 2}}},
        {"a negative index counts without a column", 7, 3, {{-1, 2}}, {{0, 3}, {1, 1}, {2, 1}}},
        {"every column explicit", 10, 2, {{0, 1}, {1, 2}}, {{0, 1}, {1, 2}}},
        {"no columns", 5, 0, {{0, 1}}, {}},
        {"negative columns are none", 5, -2, {}, {}},
        {"one column", 5, 1, {}, {{0, 5}}},
        {"huge counts saturate", 5, 3, {{0, most}, {1, most}}, {{0, most}, {1, most}, {2, 0}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textCollectionItemsPerColumn(c.items, c.columns, c.explicitCounts), c.expected) << c.what;
    // A column count from outside data is bounded.
    const auto many = textCollectionItemsPerColumn(3, most, {});
    EXPECT_EQ(static_cast<std::int64_t>(many.size()), maximumTextCollectionColumns);
    EXPECT_EQ(many.at(0), 3);
}

TEST(TextCollectionSettings, ReadKeyByKeyAndWriteAllTenKeys)
{
    using foundation::coding::decode;
    using foundation::coding::encode;
    const auto empty = decode<TextCollectionData>("{}");
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_EQ(empty.value(), TextCollectionData::defaultValue());
    const auto written = boost::json::parse(encode(empty.value()).value()).as_object();
    EXPECT_EQ(written.size(), 10u);
    EXPECT_EQ(written.at("columns"), 1);
    EXPECT_EQ(TextCollectionData::defaultValue().titleFontInfo, vitrane::ui::FontInfo::defaultValue());

    const auto read = decode<TextCollectionData>(R"({"titleFontInfo": 5, "columns": 3, "objectSpacing": "wide",
        "numberOfItemsPerColumn": {"1": 5, "0": 2}, "dataIdentifier": "environmentVariable.legalDisclaimers"})");
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(read.value().titleFontInfo, vitrane::ui::FontInfo::defaultValue());
    EXPECT_EQ(read.value().columns, 3);
    EXPECT_EQ(read.value().objectSpacing, 0);
    EXPECT_EQ(read.value().numberOfItemsPerColumn, (Counts{{0, 2}, {1, 5}}));
    EXPECT_EQ(read.value().dataIdentifier, "environmentVariable.legalDisclaimers");
    EXPECT_EQ(decode<TextCollectionData>(encode(read.value()).value()).value(), read.value());
    EXPECT_EQ(decode<TextCollectionData>(R"({"numberOfItemsPerColumn": {"one": 5}})").value().numberOfItemsPerColumn,
        Counts{});
    EXPECT_TRUE(decode<TextCollectionData>("[]").isFailure());

    auto spaced = TextCollectionData::defaultValue();
    spaced.objectSpacing = std::nan("");
    EXPECT_NE(spaced, spaced);
    auto wider = TextCollectionData::defaultValue();
    wider.columns = 2;
    EXPECT_NE(wider.hashValue(), TextCollectionData::defaultValue().hashValue());
}
