#include <gtest/gtest.h>

#include <functional>

#include "content/dataservices/DataBrowserRecords.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;
using foundation::coding::decode;
using foundation::coding::encode;

namespace {

using BrowserProductType = DataBrowserProducts::ProductType;

TEST(DataBrowserRecords, CountryKeepsAbsentLocalesAbsent)
{
    const auto without
        = decode<DataBrowserCountry>(R"({"countryName":"Canada","countryCode2L":"CA","countryCode3L":"CAN"})");
    ASSERT_TRUE(without.isSuccess());
    EXPECT_FALSE(without.value().supportedLocales.has_value());
    EXPECT_EQ(encode(without.value()).value().find("supportedLocales"), std::string::npos);
    const auto with = decode<DataBrowserCountry>(
        R"({"countryName":"Canada","countryCode2L":"CA","countryCode3L":"CAN","supportedLocales":["fr_CA"],"x":1})");
    ASSERT_TRUE(with.isSuccess());
    EXPECT_EQ(with.value().supportedLocales, std::vector<std::string>{"fr_CA"});
    EXPECT_TRUE(decode<DataBrowserCountry>(R"({"countryName":"Canada","countryCode2L":"CA"})").isFailure());
}

TEST(DataBrowserRecords, ProductsNeedTheirListButNotTheirGeography)
{
    EXPECT_TRUE(decode<DataBrowserProducts>(R"({"geo":"US"})").isFailure());
    const auto noGeo = decode<DataBrowserProducts>(R"({"products":[]})");
    ASSERT_TRUE(noGeo.isSuccess());
    EXPECT_FALSE(noGeo.value().geo.has_value());
    EXPECT_EQ(encode(noGeo.value()).value(), R"({"products":[]})");
    // One bad product fails the list.
    EXPECT_TRUE(decode<DataBrowserProducts>(R"({"products":[{"title":"t","value":"v","code":5}]})").isFailure());
}

TEST(DataBrowserRecords, ProductTypesCompareAndHashTheirNestedLists)
{
    const std::hash<BrowserProductType> hash;
    const auto read = [](const char* text) { return decode<BrowserProductType>(text).value(); };
    const auto absent = read(R"({"title":"t","value":"v","code":"c"})");
    const auto empty = read(R"({"title":"t","value":"v","code":"c","dictionaries":[]})");
    EXPECT_NE(absent, empty);
    EXPECT_NE(hash(absent), hash(empty));

    const auto deep = R"({"title":"a","value":"a","code":"a","dictionaries":[{"title":"b","value":"b","code":"b",)"
                      R"("dictionaries":[{"title":"c","value":"c","code":"c","dictionaries":[]}]}]})";
    const auto first = read(deep);
    const auto second = read(encode(first).value().c_str());
    EXPECT_EQ(first, second);
    EXPECT_EQ(hash(first), hash(second));
    ASSERT_TRUE(first.dictionaries && first.dictionaries->front().dictionaries);
    EXPECT_TRUE(first.dictionaries->front().dictionaries->front().dictionaries->empty());
    auto changed = first;
    changed.dictionaries->front().dictionaries->front().dictionaries.reset();
    EXPECT_NE(first, changed);
    EXPECT_NE(hash(first), hash(changed));

    EXPECT_TRUE(decode<BrowserProductType>(R"({"title":"t","value":"v","code":5})").isFailure());
    EXPECT_TRUE(decode<BrowserProductType>(R"({"title":"t","value":"v"})").isFailure());
}

TEST(DataBrowserRecords, SelectionMakesATypeWithoutCode)
{
    const auto typed = BrowserProductType::fromSelection("value", "Title");
    EXPECT_EQ(typed.value, "value");
    EXPECT_EQ(typed.title, "Title");
    EXPECT_EQ(typed.code, "");
    EXPECT_FALSE(typed.dictionaries.has_value());
    EXPECT_EQ(typed.selectionKey(), "");
    EXPECT_EQ(typed.selectionValue(), "value");
}

} // namespace
