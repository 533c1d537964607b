#include <gtest/gtest.h>

#include <string>

#include "content/dataservices/StoreHours.h"
#include "foundation/coding/Coding.h"

namespace store_hours_tests {

using vitrane::core::Store;
namespace coding = foundation::coding;

constexpr const char* kHours = R"({"storeNumber":"R100","timezone":"America/Los_Angeles","locales":["en_US","es_US"],
  "days":[{"date":"2024-05-01","midnightTimeInUTCSeconds":1714546800,"startTime":36000,"endTime":75600.5},
          {"date":"2024-05-02","midnightTimeInUTCSeconds":1714633200.25,"startTime":0,"endTime":0}]})";

TEST(StoreHours, DecodesEveryFieldWithWholeNumbersAsDoubles)
{
    const auto hours = coding::decode<Store::StoreHours>(kHours);
    ASSERT_TRUE(hours.isSuccess()) << hours.error().description();
    EXPECT_EQ(hours.value().storeNumber, "R100");
    EXPECT_EQ(hours.value().timezone, "America/Los_Angeles");
    EXPECT_EQ(hours.value().locales, (std::vector<std::string>{"en_US", "es_US"}));
    ASSERT_EQ(hours.value().days.size(), 2u);
    const auto& first = hours.value().days[0];
    EXPECT_EQ(first.date, "2024-05-01");
    EXPECT_EQ(first.midnightTimeInUTCSeconds, 1714546800.0);
    EXPECT_EQ(first.startTime, 36000.0);
    EXPECT_EQ(first.endTime, 75600.5);
    const auto& closed = hours.value().days[1];
    EXPECT_EQ(closed.midnightTimeInUTCSeconds, 1714633200.25);
    EXPECT_EQ(closed.startTime, 0.0);
    EXPECT_EQ(closed.endTime, 0.0);
}

TEST(StoreHours, AnyMissingNullOrMistypedValueFailsTheWholeObject)
{
    const char* broken[] = {
        // a day without "endTime"
        R"({"storeNumber":"R1","timezone":"UTC","locales":[],"days":[
            {"date":"d","midnightTimeInUTCSeconds":0,"startTime":0,"endTime":0},
            {"date":"d","midnightTimeInUTCSeconds":0,"startTime":0}]})",
        R"({"storeNumber":"R1","timezone":"UTC","days":[]})",
        R"({"storeNumber":"R1","timezone":"UTC","locales":null,"days":[]})",
        R"({"storeNumber":1,"timezone":"UTC","locales":[],"days":[]})",
        R"({"storeNumber":"R1","timezone":"UTC","locales":[],"days":[
            {"date":"d","midnightTimeInUTCSeconds":"0","startTime":0,"endTime":0}]})",
        R"({"storeNumber":"R1","timezone":"UTC","locales":[],"days":[
            {"date":null,"midnightTimeInUTCSeconds":0,"startTime":0,"endTime":0}]})",
        R"({"storeNumber":"R1","locales":[],"days":[]})",
    };
    for (const char* text : broken)
        EXPECT_TRUE(coding::decode<Store::StoreHours>(text).isFailure()) << text;
}

TEST(StoreHours, WritesEveryKeyAndReadsBackInOrder)
{
    const auto hours = coding::decode<Store::StoreHours>(kHours);
    ASSERT_TRUE(hours.isSuccess());
    const auto written = coding::encode(hours.value());
    ASSERT_TRUE(written.isSuccess());
    const auto again = coding::decode<Store::StoreHours>(written.value());
    ASSERT_TRUE(again.isSuccess()) << written.value();
    EXPECT_EQ(again.value(), hours.value());
    EXPECT_EQ(again.value().days[1].date, "2024-05-02");

    const Store::StoreHours empty{"R2", "UTC", {}, {}};
    EXPECT_EQ(coding::encode(empty).value(), R"({"storeNumber":"R2","timezone":"UTC","locales":[],"days":[]})");
    const auto emptyAgain = coding::decode<Store::StoreHours>(coding::encode(empty).value());
    ASSERT_TRUE(emptyAgain.isSuccess());
    EXPECT_TRUE(emptyAgain.value().days.empty());

    const Store::Day day("2024-05-03", 1.5, 2, 3);
    EXPECT_EQ(coding::encode(day).value(),
        R"({"date":"2024-05-03","midnightTimeInUTCSeconds":1.5,"startTime":2,"endTime":3})");
}

TEST(StoreHours, StoresWithOneNumberShareTheirIdentity)
{
    Store first = Store::empty();
    first.storeNumber = "R100";
    first.storeName = "Main Street";
    Store second = first;
    second.storeName = "Union Square";
    EXPECT_EQ(first.id(), second.id());
    EXPECT_EQ(first.id(), "R100");
}

} // namespace store_hours_tests
