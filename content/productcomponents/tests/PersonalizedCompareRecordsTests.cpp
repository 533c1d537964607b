#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "content/productcomponents/PersonalizedCompareData.h"
#include "content/productcomponents/PersonalizedCompareManager.h"
#include "content/productcomponents/PersonalizedCompareRecords.h"
#include "foundation/coding/Coding.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"

using namespace vitrane::core;
namespace vui = vitrane::ui;

namespace {

using WallTime = PersonalizedCompareManager::WallTime;

WallTime secondsSince1970(double seconds)
{
    return WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(seconds)));
}

} // namespace

TEST(PersonalizedCompareSettings, ReadKeyByKeyAndWriteAllFiveKeys)
{
    struct Case {
        const char* json;
        PersonalizedCompareData expected;
    };
    PersonalizedCompareData mocked;
    mocked.mockState = true;
    mocked.mockStateValue = LoadableViewState::error;
    PersonalizedCompareData named;
    named.selectionProperty = "compareDevice";
    const std::vector<Case> cases{
        {"{}", PersonalizedCompareData::defaultValue()},
        {R"({"mockState":true,"mockStateValue":"error"})", mocked},
        // A wrong type, null or an unknown raw value keeps that key's default alone.
        {R"({"mockState":"yes","mockStateValue":"done","selectionProperty":"compareDevice"})", named},
        {R"({"mockState":null,"selectionProperty":"compareDevice","onReceiveSelectionActions":7,"other":1})", named},
    };
    for (const auto& c : cases) {
        const auto read = foundation::coding::decode<PersonalizedCompareData>(c.json);
        ASSERT_TRUE(read.isSuccess()) << c.json;
        EXPECT_EQ(read.value(), c.expected) << c.json;
    }
    for (const char* notAnObject : {"[]", "3", "\"x\"", "null"})
        EXPECT_TRUE(foundation::coding::decode<PersonalizedCompareData>(notAnObject).isFailure()) << notAnObject;

    EXPECT_EQ(foundation::coding::encode(PersonalizedCompareData::defaultValue(), {.sortedKeys = true}).value(),
        R"({"mockState":false,"mockStateValue":"ready","onReceiveSelectionActions":[],"selectionProperty":"",)"
        R"("variations":[]})");
    EXPECT_EQ(PersonalizedCompareData::defaultValue(), PersonalizedCompareData{});
    EXPECT_NE(mocked.hashValue(), named.hashValue());

    // From a node, the variations are the node's own.
    auto node = std::make_shared<vui::ViewData>(vui::ViewType::custom);
    const std::string general = R"({"selectionProperty":"a"})";
    node->setGeneralData({general.begin(), general.end()});
    auto variationNode = std::make_shared<vui::ViewData>(vui::ViewType::custom);
    const std::string varied = R"({"selectionProperty":"b"})";
    variationNode->setGeneralData({varied.begin(), varied.end()});
    node->setVariations({{"variation", vui::Condition::any(), variationNode}});
    const auto fromNode = vui::decodedGeneralData<PersonalizedCompareData>(*node);
    ASSERT_TRUE(fromNode);
    ASSERT_EQ(fromNode->variations.size(), 1u);
    EXPECT_EQ(fromNode->variations.front().data.selectionProperty, "b");
}

TEST(PersonalizedCompareServerRecords, EveryKeyIsRequired)
{
    const auto link = foundation::coding::decode<CompareUrlResponse>(R"({"qrCode":"https://q/","uuid":"u"})");
    ASSERT_TRUE(link.isSuccess());
    EXPECT_EQ(link.value(), (CompareUrlResponse{"https://q/", "u"}));
    for (const char* broken : {R"({"qrCode":"https://q/"})", R"({"qrCode":1,"uuid":"u"})", R"({"uuid":null})"})
        EXPECT_TRUE(foundation::coding::decode<CompareUrlResponse>(broken).isFailure()) << broken;

    const std::string full
        = R"({"customSubClassCode":"d.1","uuid":"u","status":"DONE","expiration":12,"deviceId":"x"})";
    const auto poll = foundation::coding::decode<PersonalizedComparePollResponse>(full);
    ASSERT_TRUE(poll.isSuccess());
    EXPECT_EQ(poll.value(), (PersonalizedComparePollResponse{"d.1", "u", "DONE", 12, "x"}));
    EXPECT_EQ(
        foundation::coding::decode<PersonalizedComparePollResponse>(foundation::coding::encode(poll.value()).value())
            .value(),
        poll.value());
    for (const char* broken : {R"({"customSubClassCode":"d","uuid":"u","status":"s","deviceId":"x"})",
             R"({"customSubClassCode":"d","uuid":"u","status":"s","expiration":1.5,"deviceId":"x"})",
             R"({"customSubClassCode":"d","uuid":"u","status":null,"expiration":1,"deviceId":"x"})"})
        EXPECT_TRUE(foundation::coding::decode<PersonalizedComparePollResponse>(broken).isFailure()) << broken;
}

TEST(PersonalizedComparePayloadReading, OnlyTheCompareCategoryWithBothTextsInPush)
{
    struct Case {
        const char* json;
        std::optional<PersonalizedComparePayload> expected;
    };
    const std::vector<Case> cases{
        {R"({"push":{"category":"PERSONALIZED_COMPARE","uuid":"g","customSubClassCode":"d.1"}})",
            PersonalizedComparePayload{"g", "d.1"}},
        {R"({"push":{"category":"OTHER","uuid":"g","customSubClassCode":"d.1"}})", std::nullopt},
        {R"({"push":{"category":"PERSONALIZED_COMPARE","customSubClassCode":"d.1"}})", std::nullopt},
        {R"({"push":{"category":"PERSONALIZED_COMPARE","uuid":"g","customSubClassCode":5}})", std::nullopt},
        {R"({"push":{"uuid":"g","customSubClassCode":"d.1"},"category":"PERSONALIZED_COMPARE"})", std::nullopt},
        {R"({"category":"PERSONALIZED_COMPARE","uuid":"g","customSubClassCode":"d.1"})", std::nullopt},
        {R"({"push":"category"})", std::nullopt},
        {"{}", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto info = userInfoFromJSON(c.json);
        ASSERT_TRUE(info) << c.json;
        EXPECT_EQ(PersonalizedComparePayload::make(*info), c.expected) << c.json;
    }
    EXPECT_FALSE(userInfoFromJSON("[1]"));
    EXPECT_FALSE(userInfoFromJSON("{"));
    const auto kinds = userInfoFromJSON(R"({"n":3,"d":0.5,"b":true,"l":[1,"x"],"z":null})");
    ASSERT_TRUE(kinds);
    EXPECT_EQ(std::any_cast<std::int64_t>(kinds->at("n")), 3);
    EXPECT_EQ(std::any_cast<double>(kinds->at("d")), 0.5);
    EXPECT_TRUE(std::any_cast<bool>(kinds->at("b")));
    EXPECT_EQ(std::any_cast<std::vector<std::any>>(kinds->at("l")).size(), 2u);
    EXPECT_FALSE(kinds->at("z").has_value());
}

TEST(PersonalizedCompareExpiry, TheFirstExpiresItemReadWholeElseNever)
{
    struct Case {
        std::optional<std::string> link;
        std::optional<WallTime> expected; // none: never
    };
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt},
        {"https://c.example/x", std::nullopt},
        {"https://c.example/x?a=1", std::nullopt},
        {"https://c.example/x?expires=1700000100", secondsSince1970(1700000100)},
        {"https://c.example/x?a=b&expires=12.5&expires=99", secondsSince1970(12.5)},
        {"https://c.example/x?expires=0", secondsSince1970(0)},
        {"https://c.example/x?expires=-5", secondsSince1970(-5)},
        {"https://c.example/x?expires=1e3", secondsSince1970(1000)},
        {"https://c.example/x?expires=abc", std::nullopt},
        {"https://c.example/x?expires=12abc", std::nullopt},
        {"https://c.example/x?expires=%20123", std::nullopt},
        {"https://c.example/x?expires= 123", std::nullopt},
        {"https://c.example/x?expires=", std::nullopt},
        {"https://c.example/x?expires", std::nullopt},
        {"https://c.example/x?Expires=5", std::nullopt},
        {"https://c.example/x#f?expires=5", std::nullopt},
        {"https://c.example/x?expires=5#f", secondsSince1970(5)},
        {"https://c.example/x?exp%69res=7", secondsSince1970(7)},
    };
    for (const auto& c : cases) {
        const auto date = PersonalizedCompareManager::expirationDate(c.link);
        if (c.expected)
            EXPECT_EQ(date, *c.expected) << c.link.value_or("<none>");
        else
            EXPECT_EQ(date, WallTime::max()) << c.link.value_or("<none>");
    }
}
