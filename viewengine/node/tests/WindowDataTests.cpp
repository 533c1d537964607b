#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/node/WindowData.h"

using namespace vitrane::ui;
using testsupport::encoded;
using testsupport::parsedJson;
using Style = WindowData::WindowStyle;
using Kind = foundation::coding::CodingError::Kind;

namespace {

// The JSON of a description, every key present.
boost::json::object fullJson()
{
    return encoded(WindowData{}).as_object();
}

foundation::Result<WindowData, foundation::coding::CodingError> decodedFrom(const boost::json::value& json)
{
    return foundation::coding::decode<WindowData>(boost::json::serialize(json));
}

// The object at a path of keys inside a JSON value.
boost::json::object& at(boost::json::value& json, std::initializer_list<const char*> path)
{
    auto* object = &json.as_object();
    for (const auto* key : path)
        object = &object->at(key).as_object();
    return *object;
}

} // namespace

TEST(WindowDataTests, TheDefaultIsWrittenInFull)
{
    const WindowData window;
    auto json = encoded(window);
    // Fresh per description: the id and the background node.
    EXPECT_EQ(json.at("id"), boost::json::value(window.id.uuidString()));
    EXPECT_EQ(at(json, {"appearance"}).at("background").at("viewType"), "empty");
    at(json, {"appearance"}).erase("background");
    json.as_object().erase("id");
    EXPECT_EQ(json, parsedJson(R"({
        "displayName": "",
        "appearance": {
            "style": ["resizable", "closable", "miniaturizable", "titled"],
            "frame": {"width": 1000.0, "minWidth": 500.0, "maxWidth": 1000.0, "height": 800.0,
                "minHeight": 500.0, "maxHeight": 1000.0, "fixedHeight": false, "fixedWidth": false,
                "targetDisplay": 0, "alignment": "center", "offsetX": 0.0, "offsetY": 0.0},
            "alpha": 1.0, "isVisible": true, "hasShadow": true},
        "isExcludedFromWindowMenu": false,
        "titleBar": {"appearsTransparent": false, "title": "Window"},
        "toolbar": {"style": "automatic"},
        "variations": []})"));
    // Keys in member order, fixedHeight before fixedWidth.
    const auto text = foundation::coding::encode(window).value();
    EXPECT_LT(text.find("\"fixedHeight\""), text.find("\"fixedWidth\""));
    EXPECT_LT(text.find("\"id\""), text.find("\"displayName\""));

    WindowData other;
    EXPECT_NE(other.id, window.id);
    EXPECT_NE(other.appearance.background, window.appearance.background);
    EXPECT_NE(other, window);
}

TEST(WindowDataTests, WhatIsWrittenReadsBackAsItWas)
{
    WindowData window;
    window.displayName = "Second screen";
    auto& appearance = window.appearance;
    appearance.style = {Style::titled, Style::titled, Style::closable};
    appearance.frame.width = 1200;
    appearance.frame.minWidth = 900;
    appearance.frame.maxWidth = 400;
    appearance.frame.fixedWidth = true;
    appearance.frame.targetDisplay = WindowData::TargetDisplay::secondary;
    appearance.frame.alignment = WindowData::Alignment::none;
    appearance.frame.offsetX = -20.5;
    appearance.frame.offsetY = 7;
    appearance.alpha = 0.25;
    appearance.isVisible = false;
    appearance.hasShadow = false;
    window.isExcludedFromWindowMenu = true;
    window.titleBar = {true, "Offers"};
    window.toolbar.style = WindowData::ToolbarData::Style::unifiedCompact;
    window.appearance.background->setName("backdrop");
    WindowData variant;
    variant.displayName = "variant";
    window.variations = {Variation<WindowData>("portrait", Condition::any(), variant)};

    const auto text = foundation::coding::encode(window).value();
    const auto back = foundation::coding::decode<WindowData>(text);
    ASSERT_TRUE(back.isSuccess()) << back.error().description();
    EXPECT_EQ(back.value(), window);
    EXPECT_EQ(back.value().id, window.id);
    EXPECT_EQ(back.value().appearance.style, (std::vector<Style>{Style::titled, Style::titled, Style::closable}));
    EXPECT_EQ(back.value().appearance.frame.minWidth, 900);
    EXPECT_EQ(back.value().appearance.frame.maxWidth, 400);
    EXPECT_EQ(back.value().appearance.background->name(), "backdrop");
    EXPECT_EQ(back.value().variations, window.variations);
    EXPECT_EQ(foundation::coding::encode(back.value()).value(), text);

    // An empty style list stays empty.
    window.appearance.style.clear();
    EXPECT_TRUE(testsupport::roundTripped(window).appearance.style.empty());
}

TEST(WindowDataTests, EveryKeyIsRequiredAtEveryLevel)
{
    const auto json = fullJson();
    struct Case {
        std::initializer_list<const char*> path;
        const char* key;
    };
    const Case cases[] = {
        {{}, "id"},
        {{}, "displayName"},
        {{}, "variations"},
        {{}, "toolbar"},
        {{"appearance"}, "style"},
        {{"appearance"}, "background"},
        {{"appearance", "frame"}, "offsetY"},
        {{"appearance", "frame"}, "fixedHeight"},
        {{"titleBar"}, "title"},
        {{"toolbar"}, "style"},
    };
    for (const auto& [path, key] : cases) {
        boost::json::value missing = json;
        at(missing, path).erase(key);
        const auto result = decodedFrom(missing);
        ASSERT_TRUE(result.isFailure()) << key;
        EXPECT_EQ(result.error().kind, Kind::keyNotFound) << key;

        boost::json::value null = json;
        at(null, path)[key] = nullptr;
        const auto nulled = decodedFrom(null);
        ASSERT_TRUE(nulled.isFailure()) << key;
        EXPECT_EQ(nulled.error().kind, Kind::valueNotFound) << key;
    }
    const auto deep = [&] {
        boost::json::value missing = json;
        at(missing, {"appearance", "frame"}).erase("offsetY");
        return decodedFrom(missing);
    }();
    EXPECT_EQ(deep.error().codingPath, "appearance.frame.offsetY");

    // Keys that name no member are ignored at any level.
    boost::json::value extra = json;
    extra.as_object()["unknown"] = 1;
    at(extra, {"appearance", "frame"})["Width"] = "wide";
    at(extra, {"titleBar"})["subtitle"] = nullptr;
    EXPECT_TRUE(decodedFrom(extra).isSuccess());
    EXPECT_TRUE(testsupport::failsToDecode<WindowData>("[]"));
}

TEST(WindowDataTests, EnumerationsReadOnlyTheirExactRawValues)
{
    struct Case {
        std::initializer_list<const char*> path;
        const char* key;
        boost::json::value value;
        std::optional<Kind> failure;
    };
    const Case cases[] = {
        {{"appearance"}, "style", parsedJson(R"(["Titled"])"), Kind::dataCorrupted},
        {{"appearance"}, "style", parsedJson(R"(["titled", "sheet"])"), Kind::dataCorrupted},
        {{"appearance"}, "style", parsedJson(R"(["hudWindow"])"), std::nullopt},
        {{"appearance", "frame"}, "targetDisplay", 1, std::nullopt},
        {{"appearance", "frame"}, "targetDisplay", 2, Kind::dataCorrupted},
        {{"appearance", "frame"}, "targetDisplay", "primary", Kind::typeMismatch},
        {{"appearance", "frame"}, "alignment", "none", std::nullopt},
        {{"appearance", "frame"}, "alignment", "Center", Kind::dataCorrupted},
        {{"toolbar"}, "style", "unifiedCompact", std::nullopt},
        {{"toolbar"}, "style", "compact", Kind::dataCorrupted},
        {{}, "id", "2b1e0a51-7b2d-4d1a-9c45-2c7a9d1e7f10", std::nullopt},
        {{}, "id", "2B1E0A51", Kind::dataCorrupted},
        {{"appearance"}, "background", "empty", Kind::typeMismatch},
    };
    for (const auto& [path, key, value, failure] : cases) {
        boost::json::value json = fullJson();
        at(json, path)[key] = value;
        const auto result = decodedFrom(json);
        EXPECT_EQ(result.isFailure(), failure.has_value()) << key << " " << boost::json::serialize(value);
        if (failure && result.isFailure()) {
            EXPECT_EQ(result.error().kind, *failure) << key << " " << boost::json::serialize(value);
        }
    }
}

TEST(WindowDataTests, AVariationThatDoesNotReadFailsTheDescription)
{
    boost::json::value json = fullJson();
    auto variant = fullJson();
    variant.erase("toolbar");
    json.as_object()["variations"] = boost::json::array{
        boost::json::object{{"name", "v"}, {"data", variant}, {"condition", encoded(ConditionExpression())}}};
    EXPECT_TRUE(decodedFrom(json).isFailure());

    variant["toolbar"] = boost::json::object{{"style", "expanded"}};
    json.as_object()["variations"].as_array()[0].as_object()["data"] = variant;
    const auto read = decodedFrom(json);
    ASSERT_TRUE(read.isSuccess()) << read.error().description();
    EXPECT_EQ(read.value().variations.at(0).data.toolbar.style, WindowData::ToolbarData::Style::expanded);
}

TEST(WindowDataTests, EqualityLeavesOutTheIdAndCopiesShareTheBackground)
{
    WindowData window;
    window.appearance.style = {Style::titled, Style::closable};
    auto copy = window;
    copy.id = foundation::UUID::random();
    EXPECT_EQ(copy, window);
    copy.variations = {Variation<WindowData>("v", Condition::any(), WindowData{})};
    EXPECT_EQ(copy, window);

    copy.appearance.background->setOpacity(0.5);
    EXPECT_EQ(window.appearance.background->opacity(), 0.5);

    copy.appearance.style = {Style::closable, Style::titled};
    EXPECT_NE(copy, window);
    copy = window;
    copy.appearance.alpha = std::nan("");
    window.appearance.alpha = std::nan("");
    EXPECT_NE(copy, window);
    window.appearance.alpha = 1;
    copy = window;
    copy.appearance.frame.offsetX = -0.0;
    EXPECT_EQ(copy, window);
    EXPECT_EQ(copy.appearance.frame.hashValue(), window.appearance.frame.hashValue());
    copy.titleBar.title = "window";
    EXPECT_NE(copy, window);
}

TEST(WindowDataTests, EnumerationsListTheirCasesWithTheBuildersNames)
{
    using A = WindowData::Alignment;
    EXPECT_EQ(foundation::allCases<A>(),
        (std::array{A::top, A::trailing, A::bottom, A::leading, A::topLeading, A::topTrailing, A::center,
            A::bottomLeading, A::bottomTrailing, A::none}));
    EXPECT_EQ(displayName(A::none), "");
    EXPECT_EQ(displayName(A::bottomTrailing), "Bottom Trailing");
    EXPECT_LT(A::none, A::top);
    EXPECT_LT(A::top, A::trailing);
    EXPECT_GT(A::bottomTrailing, A::center);
    EXPECT_LE(A::center, A::center);
    EXPECT_EQ(sortKey(A::none), 0);
    EXPECT_EQ(sortKey(A::topLeading), 5);

    EXPECT_EQ(foundation::allCases<Style>().size(), 13u);
    EXPECT_EQ(foundation::allCases<Style>().front(), Style::borderless);
    EXPECT_EQ(displayName(Style::docModalWindow), "Document Modal Window");
    EXPECT_EQ(displayName(Style::unifiedTitleAndToolbar), "Unified Title and Toolbar");
    EXPECT_EQ(displayName(Style::hudWindow), "Heads-up Display Window");
    EXPECT_EQ(foundation::fromRawValue<Style>("Titled"), std::nullopt);
    EXPECT_EQ(foundation::rawValue(WindowData::TargetDisplay::secondary), 1);
    EXPECT_EQ(displayName(WindowData::TargetDisplay::secondary), "Secondary");
    EXPECT_EQ(displayName(WindowData::ToolbarData::Style::unifiedCompact), "Unified Compact");
}
