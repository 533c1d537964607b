#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "content/productcomponents/PluralViewData.h"
#include "content/productcomponents/SelfCheckoutData.h"
#include "content/productcomponents/SelfCheckoutStatus.h"
#include "content/productcomponents/VastelQRCodeGenerator.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;
using foundation::coding::decode;
using foundation::coding::encode;

namespace {

// The keys of a written record, in the order written.
template <typename Record> std::vector<std::string> writtenKeys(const Record& record)
{
    const auto text = encode(record);
    EXPECT_TRUE(text.isSuccess());
    std::vector<std::string> keys;
    const auto parsed = boost::json::parse(text.value());
    for (const auto& member : parsed.as_object())
        keys.emplace_back(member.key());
    return keys;
}

const std::vector<std::string> checkoutKeys{"mockState", "bindingIdentifiers", "omitList", "onExpandActions",
    "onCollapseActions", "url", "collectionEntryIdentifier", "isSelfCheckoutEnabled", "isInventoryCheckEnabled",
    "urlType", "delayBeforeDispalay", "variations"};

} // namespace

TEST(ProductRecords, SelfCheckoutSettingsReadKeyByKeyAndWriteTheirKeysInOrder)
{
    const auto empty = decode<SelfCheckoutData>("{}");
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_EQ(empty.value(), SelfCheckoutData::defaultValue());
    EXPECT_EQ(empty.value().mockState, SelfCheckoutModel::State::empty);
    EXPECT_EQ(empty.value().delayBeforeDispalay, 0.5);
    EXPECT_TRUE(empty.value().isSelfCheckoutEnabled && empty.value().isInventoryCheckEnabled);
    auto withoutEntry = checkoutKeys;
    withoutEntry.erase(withoutEntry.begin() + 6);
    EXPECT_EQ(writtenKeys(empty.value()), withoutEntry);

    const auto mixed = decode<SelfCheckoutData>(R"({"mockState": "sideways", "delayBeforeDispalay": "soon",
        "isSelfCheckoutEnabled": false, "urlType": 4, "collectionEntryIdentifier": "phones.list",
        "omitList": ["a"], "url": null})");
    ASSERT_TRUE(mixed.isSuccess());
    EXPECT_EQ(mixed.value().mockState, SelfCheckoutModel::State::empty) << "a text naming no state";
    EXPECT_EQ(mixed.value().delayBeforeDispalay, 0.5);
    EXPECT_FALSE(mixed.value().isSelfCheckoutEnabled);
    EXPECT_EQ(mixed.value().urlType, "");
    EXPECT_EQ(mixed.value().collectionEntryIdentifier, std::optional<std::string>("phones.list"));
    EXPECT_EQ(mixed.value().omitList, std::vector<std::string>{"a"});
    EXPECT_EQ(writtenKeys(mixed.value()), checkoutKeys);

    const auto mocked = decode<SelfCheckoutData>(R"({"mockState": "loading", "delayBeforeDispalay": 2})");
    ASSERT_TRUE(mocked.isSuccess());
    EXPECT_EQ(mocked.value().mockState, SelfCheckoutModel::State::loading);
    const auto back = decode<SelfCheckoutData>(encode(mocked.value()).value());
    ASSERT_TRUE(back.isSuccess());
    EXPECT_EQ(back.value(), mocked.value());
    EXPECT_EQ(back.value().hashValue(), mocked.value().hashValue());
    EXPECT_NE(mocked.value(), SelfCheckoutData());
    EXPECT_NE(encode(mocked.value()).value().find(R"("mockState":"loading")"), std::string::npos);

    for (const char* notARecord : {"[]", "1", "\"x\"", "null"})
        EXPECT_TRUE(decode<SelfCheckoutData>(notARecord).isFailure()) << notARecord;
}

TEST(ProductRecords, SelfCheckoutAnswersReadStrictly)
{
    const auto full = decode<SelfCheckoutStatus>(
        R"({"storeSelfCheckoutStatus": true, "inventoryStatus": false, "url": "u", "guid": "g"})");
    ASSERT_TRUE(full.isSuccess());
    EXPECT_EQ(full.value(), (SelfCheckoutStatus{true, false, "u", "g"}));
    EXPECT_EQ(writtenKeys(full.value()),
        (std::vector<std::string>{"storeSelfCheckoutStatus", "inventoryStatus", "url", "guid"}));
    EXPECT_EQ(writtenKeys(SelfCheckoutStatus{true, true, "u", std::nullopt}),
        (std::vector<std::string>{"storeSelfCheckoutStatus", "inventoryStatus", "url"}));
    for (const char* failing : {R"({"storeSelfCheckoutStatus": true, "inventoryStatus": false})",
             R"({"storeSelfCheckoutStatus": "yes", "inventoryStatus": false, "url": "u"})",
             R"({"inventoryStatus": false, "url": "u"})", R"({"storeSelfCheckoutStatus": true, "url": "u"})",
             R"({"storeSelfCheckoutStatus": true, "inventoryStatus": false, "url": 3})", "[]"})
        EXPECT_TRUE(decode<SelfCheckoutStatus>(failing).isFailure()) << failing;
}

TEST(ProductRecords, PluralSettingsAreLenientAndWriteAllThreeKeys)
{
    const auto empty = decode<PluralViewData>("{}");
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_TRUE(empty.value().bindingIdentifiers.empty());
    EXPECT_EQ(empty.value().collectionEntryIdentifier, "");
    EXPECT_TRUE(empty.value().variations.empty());
    EXPECT_EQ(writtenKeys(empty.value()),
        (std::vector<std::string>{"bindingIdentifiers", "collectionEntryIdentifier", "variations"}));
    EXPECT_EQ(
        encode(empty.value()).value(), R"({"bindingIdentifiers":[],"collectionEntryIdentifier":"","variations":[]})");

    const auto numbered = decode<PluralViewData>(
        R"({"collectionEntryIdentifier": 5, "bindingIdentifiers": [{"displayName": "A", "identifier": "a"}]})");
    ASSERT_TRUE(numbered.isSuccess());
    EXPECT_EQ(numbered.value().collectionEntryIdentifier, "");
    ASSERT_EQ(numbered.value().bindingIdentifiers.size(), 1u);
    EXPECT_EQ(numbered.value().bindingIdentifiers.front().identifier, "a");
    EXPECT_TRUE(decode<PluralViewData>("[{}]").isFailure());
}

TEST(ProductRecords, QRCodeOptionsCompareTheirSizesAndColours)
{
    struct Case {
        QRCodeOptions left;
        QRCodeOptions right;
        bool equal;
    };
    const QRCodeOptions plain{std::nullopt, "000000", "111111", "222222", "FFFFFF"};
    auto sized = plain;
    sized.size = 120;
    auto otherSize = plain;
    otherSize.size = 121;
    auto otherDots = plain;
    otherDots.dotColorHex = "333333";
    const std::vector<Case> cases{
        {plain, plain, true},
        {sized, sized, true},
        {plain, sized, false},
        {sized, otherSize, false},
        {plain, otherDots, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].left == cases[i].right, cases[i].equal) << i;
}

TEST(ProductRecords, TheScriptHandlerPassesEveryBodyOn)
{
    std::vector<std::string> bodies;
    const JavascriptMessageHandler handler([&](const std::any& body) {
        const auto* text = std::any_cast<std::string>(&body);
        bodies.push_back(text ? *text : "?");
    });
    handler.didReceiveScriptMessage(std::string(R"({"ready": true})"));
    handler.didReceiveScriptMessage(std::string("drawn"));
    EXPECT_EQ(bodies, (std::vector<std::string>{R"({"ready": true})", "drawn"}));

    VastelQRCodeGenerator generator;
    EXPECT_FALSE(generator.isDomReady);
    EXPECT_TRUE(generator.pendingTasks.empty() && generator.cache.empty());
    const auto& made = generator.javascriptMessageHandler();
    EXPECT_EQ(generator.javascriptMessageHandler(), made) << "made once";
}
