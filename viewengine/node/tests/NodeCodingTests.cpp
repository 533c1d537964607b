#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <boost/json.hpp>

#include "foundation/coding/Coding.h"
#include "testsupport/viewengine/CodingChecks.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "testsupport/viewengine/LogSinkCapture.h"
#include "viewengine/conditions/CompositeCondition.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/node/ViewDataTypes.h"

using namespace vitrane::ui;
using testsupport::parsedJson;

namespace {

std::string fixture(const std::string& name)
{
    std::ifstream file(std::string(VITRANE_TEST_FIXTURES) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::shared_ptr<ViewData> decodedNode(std::string_view text)
{
    auto node = foundation::coding::decode<std::shared_ptr<ViewData>>(text);
    EXPECT_TRUE(node.isSuccess()) << text;
    return node.isSuccess() ? node.value() : nullptr;
}

std::string written(const ViewData& node)
{
    auto text = foundation::coding::encode(node);
    EXPECT_TRUE(text.isSuccess());
    return text.isSuccess() ? text.value() : std::string();
}

// A chain of stacks, each the only child of the one above.
std::string nestedStacks(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += R"({"viewType":"stack","views":[)";
    text += R"({"viewType":"text"})";
    for (int i = 0; i < levels; ++i)
        text += "]}";
    return text;
}

int depthOf(const ViewData& node)
{
    int depth = 1;
    for (const ViewData* level = &node; !level->views().empty(); level = level->views()[0].get())
        ++depth;
    return depth;
}

ConditionExpression holds()
{
    return Condition::any();
}

ConditionExpression neverHolds()
{
    return Condition::never();
}

template <typename T>
concept Hashes = requires(const T& value)
{
    value.hashValue();
};

std::shared_ptr<ViewData> nodeWith(std::function<void(ViewData&)> change)
{
    auto node = std::make_shared<ViewData>();
    change(*node);
    return node;
}

} // namespace

TEST(NodeFixtureTests, EveryFixtureReadsWritesAndReadsBackEqual)
{
    for (const auto* name :
        {"nested_stacks.json", "text.json", "image.json", "video.json", "variations.json", "bad_values.json"}) {
        SCOPED_TRACE(name);
        const auto first = decodedNode(fixture(name));
        ASSERT_TRUE(first);
        const auto text = written(*first);
        const auto second = decodedNode(text);
        ASSERT_TRUE(second);
        EXPECT_TRUE(*first == *second);
        EXPECT_EQ(written(*second), text);
    }
}

TEST(NodeFixtureTests, FixturesReadAsWritten)
{
    const auto page = decodedNode(fixture("nested_stacks.json"));
    ASSERT_EQ(page->views().size(), 2u);
    EXPECT_EQ(page->views()[0]->views()[0]->content(), "Hello");
    const auto& button = *page->views()[1];
    EXPECT_EQ(button.displayName(), "Buy now");
    ASSERT_EQ(button.userEvents().size(), 1u);
    EXPECT_EQ(button.userEvents()[0].eventType, "touchend");
    EXPECT_EQ(button.userEvents()[0].eventNameTokens[0].bindingIdentifier, "product.name");
    EXPECT_EQ(page->views()[0]->displayName(), "Row");
    const auto json = parsedJson(written(*page));
    EXPECT_EQ(json.at("customContentProviders"), parsedJson(R"(["a", "b"])"));

    const auto video = decodedNode(fixture("video.json"));
    EXPECT_EQ(video->videoType(), VideoType::interstitial);
    const auto videoJson = parsedJson(written(*video));
    EXPECT_EQ(videoJson.at("videoPlayButtons").as_array().size(), 1u);
    EXPECT_EQ(videoJson.at("videoPauseButtons").as_array().size(), 1u);

    const auto image = decodedNode(fixture("image.json"));
    EXPECT_FALSE(image->accessibilityInfo().accessibilityIgnoresInvertColors);
    EXPECT_TRUE(image->altStateAccessibilityInfo().accessibilityIgnoresInvertColors);

    const auto bad = decodedNode(fixture("bad_values.json"));
    EXPECT_EQ(bad->viewType(), ViewType::empty);
    EXPECT_TRUE(bad->views().empty());
    EXPECT_EQ(bad->buttonViews().size(), 2u);
    EXPECT_TRUE(bad->variations().empty());
    EXPECT_EQ(bad->lineLimit(), -1);
    EXPECT_EQ(bad->opacity(), 1);
}

TEST(NodeDecodingTests, LegacyFormsAndFallbacks)
{
    struct Case {
        const char* json;
        VideoType videoType;
    };
    for (const auto& [json, videoType] : std::vector<Case>{
             {R"({"videoType": "Interstitial", "isAnimatableVideo": true})", VideoType::interstitial},
             {R"({"isAnimatableVideo": true})", VideoType::customPlayback},
             {R"({"videoType": "interstitial", "isAnimatableVideo": true})", VideoType::customPlayback},
             {R"({"videoType": "interstitial", "isAnimatableVideo": false})", VideoType::regular},
             {R"({"isAnimatableVideo": "yes"})", VideoType::regular},
             {R"({})", VideoType::regular},
         }) {
        SCOPED_TRACE(json);
        EXPECT_EQ(decodedNode(json)->videoType(), videoType);
    }

    EXPECT_EQ(decodedNode(R"({"name": "Hero"})")->displayName(), "Hero");
    EXPECT_EQ(decodedNode(R"({"name": "Hero", "displayName": ""})")->displayName(), "");
    EXPECT_EQ(decodedNode(R"({"name": "Hero", "displayName": 4})")->displayName(), "Hero");

    const auto image = decodedNode(R"({"viewType": "image"})");
    EXPECT_TRUE(image->accessibilityInfo().accessibilityIgnoresInvertColors);
    EXPECT_TRUE(image->altStateAccessibilityInfo().accessibilityIgnoresInvertColors);
    EXPECT_FALSE(decodedNode(R"({"viewType": "imagery"})")->accessibilityInfo().accessibilityIgnoresInvertColors);

    const std::string action = R"([{"actionType": "resetSession"}])";
    const auto asList = decodedNode(R"({"contentActions": )" + action + "}");
    const auto asStore = decodedNode(R"({"contentActions": {"actions": )" + action + "}}");
    EXPECT_EQ(asList->contentActions(), asStore->contentActions());
    EXPECT_TRUE(decodedNode(R"({"contentActions": {}})")->contentActions().empty());
    EXPECT_TRUE(decodedNode(R"({"contentActions": "x"})")->contentActions().empty());

    const auto legacyScroll = decodedNode(R"({"scrollForSizeCategoryLargerThan": 7})");
    EXPECT_TRUE(legacyScroll->dynamicScrollingBehavior().isEnabled);
    EXPECT_EQ(legacyScroll->dynamicScrollingBehavior().triggerType, DynamicScrollingBehavior::TriggerType::dynamicType);
    const auto ownScroll
        = decodedNode(R"({"scrollForSizeCategoryLargerThan": 7, "dynamicScrollingBehavior": {"isEnabled": true}})");
    EXPECT_EQ(ownScroll->dynamicScrollingBehavior().triggerType, DynamicScrollingBehavior::TriggerType::automatic);
}

TEST(NodeDecodingTests, IdentifiersReadInTheirTextFormOnly)
{
    // Read exactly as UUID::fromString reads them; any other text leaves the node a new identifier.
    for (const std::string text : {
             "6F1D2C3B-4A59-4E68-9B7A-1C2D3E4F5A60",
             "6f1d2c3b-4a59-4e68-9b7a-1c2d3e4f5a60",
             "00000000-0000-0000-0000-000000000000",
             "FFFFFFFF-ffff-FFFF-ffff-FFFFFFFFFFFF",
             "6F1D2C3B-4A59-4E68-9B7A-1C2D3E4F5A6",
             "6F1D2C3B-4A59-4E68-9B7A-1C2D3E4F5A600",
             "6F1D2C3B4A59-4E68-9B7A-1C2D3E4F5A60-",
             "6F1D2C3B-4A59-4E68-9B7A_1C2D3E4F5A60",
             "6F1D2C3G-4A59-4E68-9B7A-1C2D3E4F5A60",
             "6F1D2C3B-4A59-4E68-9B7A-1C2D3E4F5A6g",
             "6F1D2C3B-4A59-4E68-9B7A-1C2D3E4F5A\u00e9",
             " 6F1D2C3B-4A59-4E68-9B7A-1C2D3E4F5A6",
             "+F1D2C3B-4A59-4E68-9B7A-1C2D3E4F5A60",
         }) {
        SCOPED_TRACE(text);
        const auto node = decodedNode(R"({"identifier": ")" + text + R"(", "viewType": "text"})");
        ASSERT_TRUE(node);
        EXPECT_EQ(node->viewType(), ViewType::text);
        const auto unescaped = parsedJson("\"" + text + "\"").as_string();
        const auto expected = foundation::UUID::fromString(std::string_view(unescaped.data(), unescaped.size()));
        if (expected) {
            EXPECT_EQ(node->identifier(), *expected);
            EXPECT_EQ(
                parsedJson(written(*node)).as_object().at("identifier"), boost::json::value(expected->uuidString()));
        } else {
            EXPECT_NE(node->identifier(), foundation::UUID());
            EXPECT_NE(decodedNode(R"({"identifier": ")" + text + R"("})")->identifier(), node->identifier());
        }
    }
    EXPECT_NE(decodedNode(R"({"identifier": 5})")->identifier(), foundation::UUID());
}

TEST(NodeDecodingTests, OnlyAnObjectIsANode)
{
    for (const auto* text : {"\"node\"", "5", "[]", "null"})
        EXPECT_TRUE(testsupport::failsToDecode<std::shared_ptr<ViewData>>(text)) << text;
    const auto empty = decodedNode("{}");
    const ViewData blank;
    EXPECT_NE(empty->identifier(), blank.identifier());
    // Equal to a blank node but for the identifier: written, they differ in that key only.
    auto emptyJson = parsedJson(written(*empty)).as_object();
    auto blankJson = parsedJson(written(blank)).as_object();
    emptyJson.erase("identifier");
    blankJson.erase("identifier");
    EXPECT_EQ(emptyJson, blankJson);
}

TEST(NodeDecodingTests, NodesNestedTooDeepAreLeftOutAndDeepTreesAreReleased)
{
    const auto atLimit = decodedNode(nestedStacks(ViewData::maximumNestingDepth - 1));
    EXPECT_EQ(depthOf(*atLimit), ViewData::maximumNestingDepth);
    // One level more: the deepest node fails, so its parent's list is emptied.
    const auto beyond = decodedNode(nestedStacks(ViewData::maximumNestingDepth));
    EXPECT_EQ(depthOf(*beyond), ViewData::maximumNestingDepth);
    // Beyond the JSON reader's limit the whole page fails.
    EXPECT_TRUE(testsupport::failsToDecode<std::shared_ptr<ViewData>>(nestedStacks(400)));

    // A tree built in code may be far deeper; releasing it takes no recursion.
    auto root = std::make_shared<ViewData>();
    auto level = root;
    for (int i = 0; i < 200000; ++i) {
        auto child = std::make_shared<ViewData>();
        level->setViews({child});
        level = child;
    }
    level.reset();
    root.reset();
}

TEST(NodeDecodingTests, TreesDecodeOnTheirOwnThreadOffTheMainThread)
{
    const auto text = nestedStacks(ViewData::maximumNestingDepth - 1);
    std::shared_ptr<ViewData> node;
    std::thread worker([&] {
        auto decoded = ViewData::decodeTree(text);
        if (decoded.isSuccess())
            node = decoded.value();
    });
    worker.join();
    ASSERT_TRUE(node);
    EXPECT_EQ(depthOf(*node), ViewData::maximumNestingDepth);
    EXPECT_TRUE(ViewData::decodeTree("[]").isFailure());
}

TEST(NodeWritingTests, WrittenWhenRules)
{
    const ViewData blank;
    EXPECT_EQ(parsedJson(written(blank)).as_object().size(), 2u);

    // A fresh image does not ignore inverted colours, unlike the blank the reader rebuilds for an
    // image: it writes its info so that it reads back equal.
    ViewData image(ViewType::image);
    EXPECT_TRUE(parsedJson(written(image)).as_object().contains("accessibilityInfo"));
    EXPECT_TRUE(*decodedNode(written(image)) == image);
    AccessibilityInfo ignores;
    ignores.accessibilityIgnoresInvertColors = true;
    image.setAccessibilityInfo(ignores);
    EXPECT_FALSE(parsedJson(written(image)).as_object().contains("accessibilityInfo"));

    ViewData text(ViewType::text);
    ignores.accessibilityIgnoresInvertColors = true;
    text.setAccessibilityInfo(ignores);
    EXPECT_TRUE(parsedJson(written(text)).as_object().contains("accessibilityInfo"));
    text.setAccessibilityInfo({});
    EXPECT_FALSE(parsedJson(written(text)).as_object().contains("accessibilityInfo"));

    // The display name is written when it is not the name the reader would take for it.
    ViewData named;
    named.setName("Hero");
    EXPECT_TRUE(*decodedNode(written(named)) == named);
    EXPECT_EQ(parsedJson(written(named)).at("displayName"), "");
    named.setDisplayName("Hero");
    EXPECT_FALSE(parsedJson(written(named)).as_object().contains("displayName"));

    ViewData node;
    node.setOpacity(-0.0);
    node.setBaselineOffset(-0.0);
    node.setDateComponents({});
    node.setGeneralData({1, 2, 3});
    const auto json = parsedJson(written(node)).as_object();
    EXPECT_FALSE(json.contains("baselineOffset"));
    EXPECT_EQ(json.at("dateComponents"), boost::json::array());
    EXPECT_EQ(json.at("generalData"), "AQID");
}

TEST(NodeEqualityTests, ComparesEveryPublishedPropertyDeep)
{
    auto tree = [](const std::string& grandchildContent) {
        auto grandchild = nodeWith([&](ViewData& node) { node.setContent(grandchildContent); });
        auto child = nodeWith([&](ViewData& node) { node.setViews({grandchild}); });
        return nodeWith([&](ViewData& node) { node.setViews({child}); });
    };
    const auto left = tree("a");
    const auto same = decodedNode(written(*left));
    EXPECT_TRUE(*left == *same);
    auto differs = decodedNode(written(*left));
    differs->views()[0]->views()[0]->setContent("b");
    EXPECT_FALSE(*left == *differs);

    auto nan = nodeWith([](ViewData& node) { node.setOpacity(std::nan("")); });
    EXPECT_TRUE(*nan == *nan);
    auto nanCopy = decodedNode(written(*left));
    nanCopy->setOpacity(std::nan(""));
    EXPECT_FALSE(*nanCopy == *decodedNode(written(*left)));

    auto plain = decodedNode(written(*left));
    plain->isRootView = true;
    plain->debugDescriptionPrefix = "\t";
    EXPECT_TRUE(*plain == *left);
    EXPECT_FALSE(*decodedNode("{}") == *decodedNode("{}"));

    auto withVariation = decodedNode(written(*left));
    withVariation->setVariations({ViewDataVariation("v", holds(), nodeWith([](ViewData&) {}))});
    auto otherVariation = decodedNode(written(*withVariation));
    EXPECT_TRUE(*withVariation == *otherVariation);
    otherVariation->modifyVariations([](auto& variations) { variations[0].data->setContent("x"); });
    EXPECT_FALSE(*withVariation == *otherVariation);

    AlertInfo alert;
    alert.titleViewData = {nodeWith([](ViewData& node) { node.setContent("Title"); })};
    auto withAlert = nodeWith([&](ViewData& node) { node.setAlertInfo(alert); });
    const auto alertBack = decodedNode(written(*withAlert));
    EXPECT_TRUE(*alertBack == *withAlert);
    EXPECT_EQ(alertBack->alertInfo().titleViewData[0]->content(), "Title");
}

TEST(NodeIdentityTests, KeysChildrenDataAndDebugText)
{
    ViewData text(ViewType::text);
    text.setContent("Hello");
    const auto id = text.identifier().uuidString();
    EXPECT_EQ(text.statePropertyKey(), "text.Hello." + id);
    text.setContent("");
    text.setName("Title");
    EXPECT_EQ(text.statePropertyKey(), "text.Title." + id);
    text.setName("");
    EXPECT_EQ(text.statePropertyKey(), "text." + id);

    auto parent = nodeWith([](ViewData& node) {
        node.setName("Root");
        node.setViews({std::make_shared<ViewData>(), std::make_shared<ViewData>()});
    });
    for (const auto position : {std::ptrdiff_t{2}, std::ptrdiff_t{-1}}) {
        const auto fresh = parent->child(position);
        EXPECT_TRUE(fresh->isEmptyView());
        EXPECT_NE(fresh, parent->child(position));
        EXPECT_EQ(parent->childCount(), 2u);
    }
    EXPECT_EQ(parent->child(1), parent->views()[1]);
    EXPECT_TRUE(parent->sectionContent(0)->isEmptyView());
    EXPECT_TRUE(parent->headerView(-3)->isEmptyView());
    EXPECT_TRUE(parent->footerView(9)->isEmptyView());

    const auto data = ViewData().asData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->find("\"identifier\""), data->find('"'));
    EXPECT_NE(data->find("\n  \"viewType\" : \"empty\"\n"), std::string::npos);

    // A template copy through its data equals the source once the identifiers are renewed alike.
    auto source = decodedNode(fixture("nested_stacks.json"));
    auto copy = decodedNode(*source->asData());
    EXPECT_TRUE(*copy == *source);

    const auto description = parent->debugDescription();
    EXPECT_EQ(description, parent->debugDescription());
    const auto childId = parent->views()[0]->identifier().uuidString();
    EXPECT_NE(
        description.find("\tName: \n\tType: empty\n\tID: " + childId + "\n\tChild View Count: 0\n"), std::string::npos);
    EXPECT_EQ(std::count(description.begin(), description.end(), '\n'), 12);
    EXPECT_EQ(description.rfind("Name: Root\n", 0), 0u);
}

TEST(NodeIdentityTests, DataThatCannotBeWrittenIsASystemEvent)
{
    testsupport::LogSinkCapture log;
    ViewData node;
    node.setOpacity(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(node.asData(), std::nullopt);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, LogType::systemEvent);
    EXPECT_EQ(entries[0].message, "Couldn't convert to data");
    EXPECT_EQ(entries[0].function, "asData()");
    EXPECT_EQ(entries[0].file, "ViewData.cpp");
}

TEST(NodeDefaultsTests, TheSharedDisclosureGroupDefaultReachesNodesMadeOrDecodedAfterwards)
{
    using D = DisclosureGroupConfiguration;
    using L = DisclosureGroupExpansionLayout;
    using P = DisclosureGroupLabelPosition;
    // The shared blank node and the writer's blank record stay as they were made.
    const auto blankBefore = ViewData::defaultNode().disclosureGroupConfiguration();
    (void)ViewData::coding();
    const auto saved = D::defaultValue();
    const auto existing = std::make_shared<ViewData>();
    const D changed{DisclosureGroupViewStyle::custom, 45, L::top, P::leading};
    D::setDefaultValue(changed);
    struct Restore {
        D saved;
        ~Restore() { D::setDefaultValue(saved); }
    } restore{saved};

    EXPECT_EQ(existing->disclosureGroupConfiguration(), D{});
    EXPECT_EQ(ViewData().disclosureGroupConfiguration(), changed);
    EXPECT_EQ(ViewData(ViewType::disclosureGroup).disclosureGroupConfiguration(), changed);
    EXPECT_EQ(ViewData::defaultNode().disclosureGroupConfiguration(), blankBefore);
    struct Case {
        const char* json;
        D expected;
    };
    const Case cases[] = {
        {"{}", changed},
        {R"({"disclosureGroupConfiguration": []})", changed},
        {R"({"disclosureGroupConfiguration": null})", changed},
        // A configuration that reads takes the reader's fixed fallbacks per key.
        {R"({"disclosureGroupConfiguration": {}})", D{}},
        {R"({"disclosureGroupConfiguration": {"accessoryViewRotationAngle": 10}})", D{{}, 10, L::bottom, P::trailing}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodedNode(c.json)->disclosureGroupConfiguration(), c.expected) << c.json;
    // A node given the starting value keeps it.
    ViewData reset;
    reset.setDisclosureGroupConfiguration(D{});
    EXPECT_EQ(reset.disclosureGroupConfiguration(), D{});
    EXPECT_EQ(decodedNode(written(reset))->disclosureGroupConfiguration(), D{});

    D::setDefaultValue(D{});
    EXPECT_EQ(ViewData().disclosureGroupConfiguration(), D{});
}

TEST(VariationTests, EqualVariationsHashAlike)
{
    using D = DisclosureGroupConfiguration;
    using T = ConditionType;
    const auto id = foundation::UUID::random();
    const Condition onDeviceA{T::isRunningOnDevice, ConditionComparator::none, "a"};
    const Condition onDeviceB{T::isRunningOnDevice, ConditionComparator::none, "b"};
    const D zero{{}, 0.0, DisclosureGroupExpansionLayout::top, DisclosureGroupLabelPosition::top};
    D negativeZero = zero;
    negativeZero.accessoryViewRotationAngle = -0.0;
    struct Case {
        const char* name;
        Variation<D> left;
        Variation<D> right;
    };
    const Case equal[] = {
        {"same fields", {id, "v", holds(), zero}, {id, "v", holds(), zero}},
        {"zero and negative zero", {id, "v", holds(), zero}, {id, "v", holds(), negativeZero}},
        {"conditions with one text", {id, "v", onDeviceA, zero}, {id, "v", onDeviceB, zero}},
        {"a condition and its one-member group", {id, "v", onDeviceA, zero},
            {id, "v", CompositeCondition{ConditionJoiner::and_, {onDeviceA}, false}, zero}},
    };
    for (const auto& c : equal) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.left == c.right);
        EXPECT_EQ(std::hash<Variation<D>>{}(c.left), std::hash<Variation<D>>{}(c.right));
    }
    const std::unordered_set<Variation<D>> distinct{{id, "v", holds(), zero}, {id, "w", holds(), zero},
        {id, "v", neverHolds(), zero}, {id, "v", holds(), D{}}, {foundation::UUID::random(), "v", holds(), zero}};
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_EQ(distinct.count({id, "v", onDeviceA, negativeZero}), 0u);
    EXPECT_EQ(distinct.count({id, "v", holds(), negativeZero}), 1u);
    // Nodes do not hash, so neither do their variations.
    static_assert(!Hashes<ViewDataVariation>);
}

TEST(VariationTests, DecodingFallsBackPerKeyButNeedsItsData)
{
    using foundation::coding::decode;
    const auto noCondition = decode<ViewDataVariation>(R"({"name": "n", "data": {"content": "x"}})");
    ASSERT_TRUE(noCondition.isSuccess());
    EXPECT_TRUE(conditionsEqual(noCondition.value().condition, Condition::never()));
    const auto badCondition = decode<ViewDataVariation>(R"({"data": {}, "condition": {"type": 2, "data": {}}})");
    ASSERT_TRUE(badCondition.isSuccess());
    EXPECT_TRUE(conditionsEqual(badCondition.value().condition, Condition::never()));
    EXPECT_TRUE(decode<ViewDataVariation>(R"({"name": "n"})").isFailure());

    const std::string noId = R"({"data": {"identifier": "6F1D2C3B-4A59-4E68-9B7A-1C2D3E4F5A60"}})";
    EXPECT_FALSE(decode<ViewDataVariation>(noId).value() == decode<ViewDataVariation>(noId).value());

    const auto node = decodedNode(
        R"({"variations": [{"data": {}}, {"name": "bad", "data": 3}], "views": [{"variations": [{"data": {}}]}]})");
    EXPECT_TRUE(node->variations().empty());
    EXPECT_EQ(node->views()[0]->variations().size(), 1u);

    // A variation's node is written sparsely against a blank node, whatever its owner holds.
    auto owner = nodeWith([](ViewData& node) {
        node.setOpacity(0.5);
        node.setVariations({ViewDataVariation("v", holds(), nodeWith([](ViewData& data) { data.setContent("c"); }))});
    });
    const auto json = parsedJson(written(*owner));
    const auto& variation = json.at("variations").as_array()[0].as_object();
    EXPECT_EQ(variation.size(), 4u);
    EXPECT_EQ(variation.at("data").as_object().size(), 3u);
}

TEST(VariationTests, ResolutionTakesTheFirstHoldingNonDefaultValuePerProperty)
{
    const auto provider = testsupport::FixedContentProvider::make();
    auto variation = [](ConditionExpression condition, std::function<void(ViewData&)> change) {
        return ViewDataVariation("", std::move(condition), nodeWith(std::move(change)));
    };
    auto node = nodeWith([&](ViewData& node) {
        node.setOpacity(0.9);
        node.setContent("own");
        node.setVariations({
            variation(neverHolds(), [](ViewData& data) { data.setOpacity(0.1); }),
            variation(holds(), [](ViewData& data) { data.setOpacity(1); }), // the default: passed over
            variation(holds(), [](ViewData& data) { data.setOpacity(0.3); }),
            variation(holds(),
                [](ViewData& data) {
                    data.setOpacity(0.4);
                    data.setSpacing(2);
                }),
        });
    });
    EXPECT_EQ(resolvedValue(*node, &ViewData::opacity, *provider), 0.3);
    EXPECT_EQ(resolvedValue(*node, &ViewData::spacing, *provider), 2);
    EXPECT_EQ(resolvedValue(*node, &ViewData::content, *provider), "own");
    EXPECT_EQ(resolvedValue(ViewData(ViewType::text), &ViewData::opacity, *provider), 1);

    int calls = 0;
    const auto counted = [&](const ViewData& data) {
        ++calls;
        return data.content();
    };
    EXPECT_EQ(resolvedValue(*node, counted, *provider), "own");
    EXPECT_EQ(calls, 3 * 2 + 1);

    struct Accessor {
        std::shared_ptr<ViewData> node;
        std::shared_ptr<testsupport::FixedContentProvider> provider;
        const ViewData& data() const { return *node; }
        const ContentProvider& contentProvider() const { return *provider; }
    } accessor{node, provider};
    EXPECT_EQ(resolvedValue(accessor, &ViewData::opacity), 0.3);
}

TEST(UserEventTests, DecodingFallsBackPerMember)
{
    using foundation::coding::decode;
    const auto empty = decode<UserEvent>("{}").value();
    EXPECT_EQ(empty.eventTrigger, UserEventTrigger::tapped);
    EXPECT_EQ(empty.eventType, "touchend");
    EXPECT_EQ(parsedJson(foundation::coding::encode(empty).value()).as_object().size(), 7u);

    struct Case {
        const char* json;
        UserEventTrigger trigger;
        const char* type;
    };
    for (const auto& [json, trigger, type] : std::vector<Case>{
             {R"({"eventTrigger": "scrolledToPage"})", UserEventTrigger::scrolledToPage, "swipe"},
             {R"({"eventTrigger": "selected"})", UserEventTrigger::selected, ""},
             {R"({"eventTrigger": "Tapped"})", UserEventTrigger::tapped, "touchend"},
             {R"({"eventTrigger": "appeared", "eventType": "shown"})", UserEventTrigger::appeared, "shown"},
         }) {
        SCOPED_TRACE(json);
        const auto event = decode<UserEvent>(json).value();
        EXPECT_EQ(event.eventTrigger, trigger);
        EXPECT_EQ(event.eventType, type);
    }
    const auto fromObject = decode<UserEvent>(R"({"eventValues": {"a": "1"}})").value();
    EXPECT_EQ(fromObject.eventValues, (std::vector<EventValue>{{"a", "1", ""}}));
    EXPECT_TRUE(decode<UserEvent>(R"({"eventValues": 3})").value().eventValues.empty());
    // The stored tokens are kept as read.
    const auto kept = decode<UserEvent>(R"({"eventName": "Buy ${x}", "eventNameTokens": []})").value();
    EXPECT_TRUE(kept.eventNameTokens.empty());
    EXPECT_TRUE(decode<UserEvent>("[]").isFailure());
    EXPECT_EQ(displayName(UserEventTrigger::selectedPayInFullOption), "Selected \"Pay In Full\" Option");
}

TEST(UserEventTests, EqualEventsHashAlike)
{
    const auto decoded = foundation::coding::decode<UserEvent>(
        R"({"eventTrigger": "valueChanged", "eventName": "Buy ${x}", "eventGroup": "g",
            "eventValues": [{"name": "a", "value": "1", "bindingIdentifier": "price"}],
            "eventNameTokens": [{"token": "${x}", "bindingIdentifier": "product"}]})")
                             .value();
    const auto copy = foundation::coding::decode<UserEvent>(foundation::coding::encode(decoded).value()).value();
    ASSERT_TRUE(copy == decoded);
    EXPECT_EQ(std::hash<UserEvent>{}(copy), std::hash<UserEvent>{}(decoded));
    EXPECT_EQ(std::hash<EventValue>{}({"a", "1", ""}), std::hash<EventValue>{}({"a", "1", ""}));

    // Each field takes part, and a value moved from one list position or field to another counts.
    const std::vector<std::function<void(UserEvent&)>> changes{
        [](UserEvent& e) { e.id = foundation::UUID::random(); },
        [](UserEvent& e) { e.eventTrigger = UserEventTrigger::tapped; },
        [](UserEvent& e) { e.eventType = "touchend"; },
        [](UserEvent& e) { e.setEventName("Buy"); },
        [](UserEvent& e) { e.eventGroup = ""; },
        [](UserEvent& e) {
            e.eventValues.push_back({"b", "2", ""});
        },
        [](UserEvent& e) { e.eventValues[0].bindingIdentifier = ""; },
        [](UserEvent& e) { e.eventNameTokens.clear(); },
        [](UserEvent& e) { std::swap(e.eventGroup, e.eventType); },
    };
    std::unordered_set<UserEvent> events{decoded};
    for (const auto& change : changes) {
        auto changed = decoded;
        change(changed);
        events.insert(changed);
    }
    EXPECT_EQ(events.size(), changes.size() + 1);
    EXPECT_EQ(events.count(copy), 1u);
}

TEST(UserEventTests, NameTokensAndValues)
{
    struct Case {
        const char* name;
        std::vector<std::string> tokens;
    };
    for (const auto& [name, tokens] : std::vector<Case>{
             {"Buy ${product}", {"${product}"}},
             {"$${x}{y}", {"${x}", "${y}"}},
             {"${a} and ${a}", {"${a}", "${a}"}},
             {"${}", {}},
             {"{$}", {}},
         }) {
        SCOPED_TRACE(name);
        UserEvent event;
        event.setEventName(name);
        std::vector<std::string> found;
        for (const auto& token : event.eventNameTokens) {
            found.push_back(token.token);
            EXPECT_TRUE(token.bindingIdentifier.empty());
        }
        EXPECT_EQ(found, tokens);
    }
    UserEvent event;
    event.setEventName("Buy ${product}");
    event.setEventName("Buy");
    EXPECT_EQ(event.eventNameTokens.size(), 1u);

    event.eventValues = {{"a", "1", "bind"}, {"b", "2", ""}};
    event.setEventValue({"a", "9", ""});
    event.setEventValue({"b", "2", ""});
    event.setEventValue({"c", "3", ""});
    EXPECT_EQ(event.eventValues, (std::vector<EventValue>{{"a", "9", "bind"}, {"b", "2", ""}, {"c", "3", ""}}));
}
