#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/AlertInfo.h"
#include "viewengine/properties/BindingConfiguration.h"
#include "viewengine/properties/FallbackBindingProvider.h"

using namespace vitrane::ui;
using testsupport::decoded;
using testsupport::encoded;
using testsupport::expectRoundTrip;
using testsupport::failsToDecode;
using testsupport::parsedJson;

namespace {

using Entries = std::vector<FallbackBindingProvider::FallbackBinding>;

FallbackBindingProvider provider(Entries entries)
{
    return FallbackBindingProvider{std::move(entries)};
}

Action actionKeyed(const std::string& key)
{
    Action action;
    action.key = key;
    return action;
}

} // namespace

TEST(BindingConfigurationTests, FieldsAreReadAloneAndWrittenWhenSet)
{
    const auto uuid = foundation::UUID::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    struct Case {
        const char* json;
        BindingConfiguration configuration;
    };
    const Case cases[] = {
        {"{}", BindingConfiguration{}},
        {R"({"productProviderIdentifier": "p", "textGeneratorIdentifier": "not-a-uuid"})",
            BindingConfiguration{"p", std::nullopt}},
        {R"({"productProviderIdentifier": 4, "textGeneratorIdentifier": "6f9619ff-8b86-d011-b42d-00c04fc964ff"})",
            BindingConfiguration{std::nullopt, uuid}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decoded<BindingConfiguration>(c.json), c.configuration) << c.json;
    EXPECT_TRUE(failsToDecode<BindingConfiguration>("[]"));
    EXPECT_EQ(encoded(BindingConfiguration::defaultValue()), parsedJson("{}"));
    EXPECT_EQ(encoded(BindingConfiguration{"p", std::nullopt}), parsedJson(R"({"productProviderIdentifier": "p"})"));
    expectRoundTrip(BindingConfiguration{"", uuid});
    EXPECT_NE((BindingConfiguration{"", std::nullopt}), BindingConfiguration{});
}

TEST(FallbackBindingTests, FirstEntryWinsAndChangesKeepTheOthersInOrder)
{
    const Entries start{{"d", "f1"}, {"x", "y"}, {"d", "f2"}};
    EXPECT_EQ(FallbackBindingProvider{}.fallbackBinding("d"), std::nullopt);
    EXPECT_EQ(provider(start).fallbackBinding("d"), "f1");
    EXPECT_EQ(provider(start).fallbackBinding("D"), std::nullopt);

    auto set = provider(start);
    set.setFallbackBinding("f3", "d");
    EXPECT_EQ(set, provider({{"x", "y"}, {"d", "f3"}}));

    auto removed = provider(start);
    removed.removeFallbackBinding("z");
    EXPECT_EQ(removed, provider(start));
    removed.removeFallbackBinding("d");
    EXPECT_EQ(removed, provider({{"x", "y"}}));

    auto changed = provider(start);
    changed.changeDefaultBinding("d", "e");
    EXPECT_EQ(changed, provider({{"x", "y"}, {"e", "f1"}}));
    changed.changeDefaultBinding("d", "q");
    EXPECT_EQ(changed, provider({{"x", "y"}, {"e", "f1"}}));
    // The new binding's own entries stay, ahead of the moved one.
    changed.changeDefaultBinding("e", "x");
    EXPECT_EQ(changed, provider({{"x", "y"}, {"x", "f1"}}));
    EXPECT_EQ(changed.fallbackBinding("x"), "y");

    // A text naming the entry being removed is safe to pass.
    auto self = provider(start);
    self.setFallbackBinding("f4", self.fallbackBindings[0].defaultBinding);
    EXPECT_EQ(self, provider({{"x", "y"}, {"d", "f4"}}));
}

TEST(FallbackBindingTests, ReadStrictlyAsAWhole)
{
    EXPECT_EQ(decoded<FallbackBindingProvider>(R"({"fallbackBindings": []})"), FallbackBindingProvider::defaultValue());
    EXPECT_EQ(encoded(FallbackBindingProvider{}), parsedJson(R"({"fallbackBindings": []})"));
    EXPECT_EQ(decoded<FallbackBindingProvider>(
                  R"({"fallbackBindings": [{"defaultBinding": "d", "fallbackBinding": "f", "extra": 1}]})"),
        provider({{"d", "f"}}));
    for (const char* bad :
        {"{}", R"({"fallbackBindings": null})", R"({"fallbackBindings": {}})",
            R"({"fallbackBindings": [{"defaultBinding": "d"}]})",
            R"({"fallbackBindings": [{"defaultBinding": "d", "fallbackBinding": "f"}, {"defaultBinding": "e", "fallbackBinding": 2}]})"})
        EXPECT_TRUE(failsToDecode<FallbackBindingProvider>(bad)) << bad;

    const auto written = provider({{"d", "f"}, {"x", "y"}});
    EXPECT_EQ(boost::json::serialize(encoded(written)),
        R"({"fallbackBindings":[{"defaultBinding":"d","fallbackBinding":"f"},{"defaultBinding":"x","fallbackBinding":"y"}]})");
    expectRoundTrip(written);
    EXPECT_EQ(provider({{"d", "f"}}).hashValue(), provider({{"d", "f"}}).hashValue());
}

TEST(AlertInfoTests, OneMissingOrBadListFailsTheWholeAlert)
{
    const std::string empty = R"({"titleViewData": [], "messageViewData": [], "primaryButtonViewData": [],
        "secondaryButtonViewData": [], "primaryActions": [], "secondaryActions": []})";
    const auto alert = decoded<AlertInfo>(empty);
    EXPECT_TRUE(alert.isEmpty());
    EXPECT_EQ(encoded(AlertInfo{}), parsedJson(empty));

    const auto withActions = decoded<AlertInfo>(R"({"titleViewData": [], "messageViewData": [],
        "primaryButtonViewData": [], "secondaryButtonViewData": [], "primaryActions": [{"key": "a"}, {"key": "b"}],
        "secondaryActions": []})");
    ASSERT_EQ(withActions.primaryActions.size(), 2u);
    EXPECT_EQ(withActions.primaryActions[1].key, "b");
    EXPECT_FALSE(withActions.isEmpty());
    expectRoundTrip(withActions);

    auto replace = [&](const std::string& key, const std::string& value) {
        auto object = parsedJson(empty).as_object();
        if (value.empty())
            object.erase(key);
        else
            object[key] = parsedJson(value);
        return boost::json::serialize(object);
    };
    const auto missing = foundation::coding::decode<AlertInfo>(replace("secondaryActions", ""));
    ASSERT_TRUE(missing.isFailure());
    EXPECT_EQ(missing.error().kind, foundation::coding::CodingError::Kind::keyNotFound);
    for (const char* key : {"titleViewData", "messageViewData", "primaryButtonViewData", "secondaryButtonViewData",
             "primaryActions", "secondaryActions"}) {
        EXPECT_TRUE(failsToDecode<AlertInfo>(replace(key, ""))) << key;
        EXPECT_TRUE(failsToDecode<AlertInfo>(replace(key, "null"))) << key;
        EXPECT_TRUE(failsToDecode<AlertInfo>(replace(key, "{}"))) << key;
    }
    EXPECT_TRUE(failsToDecode<AlertInfo>(replace("primaryActions", R"([{"key": "a"}, 3])")));
    EXPECT_TRUE(failsToDecode<AlertInfo>("[]"));
}

TEST(AlertInfoTests, ListsCompareInOrderAndNodesByIdentity)
{
    AlertInfo first;
    first.primaryActions = {actionKeyed("a"), actionKeyed("b")};
    AlertInfo swapped = first;
    std::swap(swapped.primaryActions[0], swapped.primaryActions[1]);
    EXPECT_EQ(first, AlertInfo(first));
    EXPECT_NE(first, swapped);

    AlertInfo withNode;
    withNode.titleViewData = {std::make_shared<ViewData>()};
    EXPECT_FALSE(withNode.isEmpty());
    EXPECT_EQ(withNode, AlertInfo(withNode));
    EXPECT_NE(withNode, AlertInfo{});
    AlertInfo withNullNode;
    withNullNode.titleViewData = {nullptr};
    EXPECT_NE(withNode, withNullNode);
}
