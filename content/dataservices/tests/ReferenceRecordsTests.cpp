#include <gtest/gtest.h>

#include "content/dataservices/Experience.h"
#include "content/dataservices/ProductFamily.h"
#include "content/dataservices/ServerCountry.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;
using foundation::coding::decode;
using foundation::coding::encode;

namespace {

TEST(ProductFamily, DecodesRecursivelyAndFailsAsAWhole)
{
    const auto flat = decode<ProductFamily>(R"({"code":"P","name":"Phone","type":"class","subclasses":[]})");
    ASSERT_TRUE(flat.isSuccess());
    EXPECT_TRUE(flat.value().subclasses.empty());
    EXPECT_TRUE(decode<ProductFamily>(R"({"code":"P","name":"Phone","type":"class"})").isFailure());

    const std::string deep = R"({"code":"1","name":"a","type":"t","subclasses":[{"code":"2","name":"b","type":"t",)"
                             R"("subclasses":[{"code":"3","name":"c","type":"t","subclasses":[{"code":"4",)";
    const auto good = decode<ProductFamily>(deep + R"("name":"d","type":"t","subclasses":[]}]}]}]})");
    ASSERT_TRUE(good.isSuccess());
    EXPECT_EQ(good.value().subclasses[0].subclasses[0].subclasses[0].code, "4");
    EXPECT_TRUE(decode<ProductFamily>(deep + R"("name":null,"type":"t","subclasses":[]}]}]}]})").isFailure());

    EXPECT_EQ(encode(good.value()).value(), deep + R"("name":"d","type":"t","subclasses":[]}]}]}]})");
}

TEST(ServerCountry, LocalesAreOptionalAndWrittenOnlyWhenPresent)
{
    const std::string names = R"({"countryName":"Canada","countryCode2L":"CA","countryCode3L":"CAN")";
    const auto without = decode<ServerCountry>(names + "}");
    ASSERT_TRUE(without.isSuccess());
    EXPECT_FALSE(without.value().supportedLocales);
    EXPECT_EQ(encode(without.value()).value(), names + "}");
    EXPECT_FALSE(decode<ServerCountry>(names + R"(,"supportedLocales":null})").value().supportedLocales);

    const auto empty = decode<ServerCountry>(names + R"(,"supportedLocales":[]})");
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_EQ(encode(empty.value()).value(), names + R"(,"supportedLocales":[]})");

    EXPECT_TRUE(decode<ServerCountry>(names + R"(,"supportedLocales":"fr_CA"})").isFailure());
    EXPECT_TRUE(decode<ServerCountry>(R"({"countryName":"Canada","countryCode2L":"CA"})").isFailure());
}

TEST(Experience, EveryKeyRequiredAndEveryFieldCompared)
{
    const auto experience = decode<Experience>(R"({"expId":"e1","name":"Hero","leadWithAccessory":true})");
    ASSERT_TRUE(experience.isSuccess());
    EXPECT_EQ(experience.value(), (Experience{"e1", "Hero", true}));
    EXPECT_EQ(encode(experience.value()).value(), R"({"expId":"e1","name":"Hero","leadWithAccessory":true})");
    EXPECT_TRUE(decode<Experience>(R"({"expId":"e1","name":"Hero","leadWithAccessory":"true"})").isFailure());
    EXPECT_TRUE(decode<Experience>(R"({"expId":"e1","leadWithAccessory":true})").isFailure());

    EXPECT_NE((Experience{"e1", "Hero", true}), (Experience{"e1", "Hero", false}));
    EXPECT_EQ(std::hash<Experience>{}(Experience{"e1", "Hero", true}),
        std::hash<Experience>{}(Experience{"e1", "Hero", true}));
}

} // namespace
