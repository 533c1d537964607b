#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/model/DeviceType.h"
#include "content/model/PackageStatus.h"
#include "content/model/Product.h"
#include "content/package/Asset.h"
#include "content/package/AttractLoop.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;
using foundation::coding::CodingError;
using foundation::coding::decode;
using foundation::coding::encode;

TEST(PackageStatus, ReadsExactRawTextsAndOrdersByRank)
{
    EXPECT_EQ(packageStatusFromRawValue("IN-REVIEW"), PackageStatus::review);
    EXPECT_EQ(packageStatusFromRawValue("CANCELLED"), PackageStatus::canceled);
    EXPECT_EQ(packageStatusFromRawValue("in-review"), std::nullopt);
    EXPECT_EQ(packageStatusFromRawValue("CANCELED"), std::nullopt);
    for (const auto status : allPackageStatuses())
        EXPECT_EQ(packageStatusFromRawValue(rawValue(status)), status);

    auto statuses = allPackageStatuses();
    std::sort(statuses.begin(), statuses.end());
    std::vector<std::string_view> raw;
    for (const auto status : statuses)
        raw.push_back(rawValue(status));
    EXPECT_EQ(raw,
        (std::vector<std::string_view>{"LOCAL", "DRAFT", "IN-REVIEW", "APPROVED", "REJECTED", "CANCELLED", "LIVE",
            "FAILED", "SUBMITTED", "ACCEPTED", "FINAL-REVIEW", "DELETED", "ARCHIVED"}));
    EXPECT_TRUE(PackageStatus::canceled < PackageStatus::deleted && PackageStatus::archived > PackageStatus::deleted);
    EXPECT_TRUE(PackageStatus::live <= PackageStatus::live && PackageStatus::live >= PackageStatus::canceled);

    EXPECT_EQ(displayName(PackageStatus::review), "In Review");
    EXPECT_EQ(displayName(PackageStatus::finalReview), "Final Review");
    EXPECT_EQ(displayName(PackageStatus::canceled), "Cancelled");
}

TEST(AttractLoop, ReadsDeviceTypeBeforeOverrideAndFailsWithoutEither)
{
    struct Case {
        const char* json;
        std::optional<AttractLoop> expected;
    };
    const Case cases[] = {
        {R"({"deviceType":"A","override":"B"})", AttractLoop::deviceType("A")},
        {R"({"override":"B"})", AttractLoop::overrideValue("B")},
        {R"({"deviceType":5,"override":"B"})", AttractLoop::overrideValue("B")},
        {R"({})", std::nullopt},
        {R"({"deviceType":5})", std::nullopt},
        {R"({"other":"A"})", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = decode<AttractLoop>(c.json);
        if (c.expected) {
            ASSERT_TRUE(read.isSuccess()) << c.json;
            EXPECT_EQ(read.value(), *c.expected) << c.json;
            EXPECT_EQ(decode<AttractLoop>(encode(read.value()).value()).value(), *c.expected);
        } else {
            ASSERT_TRUE(read.isFailure()) << c.json;
            EXPECT_EQ(read.error().debugDescription, AttractLoop::unknownValueMessage) << c.json;
        }
    }
    EXPECT_EQ(encode(AttractLoop::overrideValue("x")).value(), R"({"override":"x"})");
}

TEST(PackageRecords, AssetsDeviceTypesAndProductsReadStrictly)
{
    const char* failing[] = {
        R"({"name":"a","url":"file:///p/a.png","type":"Image"})",
        R"({"name":"a","url":"a.png","type":"image"})",
        R"({"name":"a","type":"video"})",
    };
    for (const auto* json : failing)
        EXPECT_TRUE(decode<Asset>(json).isFailure()) << json;
    const auto asset = decode<Asset>(R"({"name":"a","url":"file:///p/a.mp4","type":"video"})");
    ASSERT_TRUE(asset.isSuccess());
    EXPECT_EQ(asset.value().type, Asset::AssetType::video);
    EXPECT_EQ(encode(asset.value()).value(), R"({"name":"a","url":"file:///p/a.mp4","type":"video"})");

    EXPECT_TRUE(
        decode<Product>(R"({"name":"n","manufacturerPartNumber":"m","customClassCode":"c","customSubClassCode":"s"})")
            .isFailure());
    const auto blank = decode<Product>(
        R"({"name":"","manufacturerPartNumber":"","customClassCode":"","customSubClassCode":"","customPPNCode":""})");
    EXPECT_EQ(blank.value(), Product{});

    std::unordered_map<DeviceType, int> loops{{{"C", "Phone"}, 1}, {{"C", "Tablet"}, 2}};
    EXPECT_EQ(loops.size(), 2u);
    EXPECT_NE((DeviceType{"C", "Phone"}), (DeviceType{"C", "Tablet"}));
}

TEST(Product, NamesAndCodes)
{
    struct Case {
        Product product;
        const char* displayName;
        const char* classAndSubClass;
        const char* fullSubClass;
        const char* fullPPN;
    };
    const Case cases[] = {
        {{"Phone", "MPN1", "C", "S", "P"}, "MPN1 - Phone", "C.S", "C.S", "C.S.P"},
        {{"Phone", "", "C", "", "P"}, "Phone", "C.", "C", "C.P"},
        {{"", "", "", "S", ""}, "", ".S", "S", "S"},
        {{}, "", ".", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.product.displayName(), c.displayName);
        EXPECT_EQ(c.product.classAndSubClassCode(), c.classAndSubClass);
        EXPECT_EQ(c.product.fullCustomSubClassCode(), c.fullSubClass);
        EXPECT_EQ(c.product.fullCustomPPNCode(), c.fullPPN);
    }
}
