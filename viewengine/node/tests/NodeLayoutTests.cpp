#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/properties/PointInfo.h"

using namespace vitrane::ui;
using platform::ui::AxisSet;
using platform::ui::EdgeInsets;

namespace {

std::shared_ptr<ViewData> layoutNode(const std::function<void(ViewData&)>& change)
{
    auto node = std::make_shared<ViewData>();
    change(*node);
    return node;
}

// The node with a variation that always holds and sets what `change` sets.
void addHoldingVariation(ViewData& node, const std::function<void(ViewData&)>& change)
{
    auto variations = node.variations();
    variations.emplace_back("", Condition::any(), layoutNode(change));
    node.setVariations(std::move(variations));
}

std::shared_ptr<StateProperty> stateOf(StatePropertyType type, const std::function<void(ActionData&)>& change)
{
    auto state = std::make_shared<StateProperty>();
    state->type = type;
    change(state->data);
    return state;
}

// A device held in an orientation, with its window size.
std::shared_ptr<DeviceProperties> deviceIn(DeviceOrientation orientation)
{
    auto device = DeviceProperties::make();
    device->setPreviewDeviceProperties({LivePreviewDevice::tabletWide, orientation});
    return device;
}

} // namespace

TEST(NodeLayoutTests, PaddingTakesTheAllAroundValueElseEdgesReplacedByTheStateProperty)
{
    const auto leading9 = stateOf(StatePropertyType::selection, [](ActionData& data) { data.padding.leading = 9; });
    const auto top20 = stateOf(StatePropertyType::data, [](ActionData& data) { data.padding.top = 20; });
    struct Case {
        PaddingInfo padding;
        const StateProperty* state;
        EdgeInsets expected;
    } cases[] = {
        {{5, 1, 2, 3, 4}, top20.get(), EdgeInsets::all(5)},
        {{0, 1, 2, 3, 4}, leading9.get(), {1, 9, 2, 4}},
        {{0, 1, 2, 3, 4}, top20.get(), {20, 3, 2, 4}},
        {{-1, 1, 2, 3, 4}, nullptr, {1, 3, 2, 4}},
    };
    for (const auto& c : cases) {
        const auto node = layoutNode([&](ViewData& node) { node.setPadding(c.padding); });
        // Padding is read as stored: a holding variation's padding does not count.
        addHoldingVariation(*node, [](ViewData& data) { data.setPadding({7, 7, 7, 7, 7}); });
        EXPECT_EQ(effectivePadding(*node, c.state), c.expected) << c.padding.allAroundPadding;
        EXPECT_EQ(edgeInsets(c.padding, c.state), c.expected);
    }
}

TEST(NodeLayoutTests, FrameSizesFollowModeOrientationWindowAndState)
{
    const auto portrait = deviceIn(DeviceOrientation::portrait);
    const auto landscape = deviceIn(DeviceOrientation::landscape);
    const double portraitWidth = portrait->windowSize().get().width;
    const double landscapeWidth = landscape->windowSize().get().width;
    ASSERT_GT(portraitWidth, 0);
    ASSERT_NE(portraitWidth, landscapeWidth);

    FrameProperty landscapeFixed;
    landscapeFixed.width = 300;
    FrameProperty landscapeRelative;
    landscapeRelative.frameMode = FrameMode::relative;
    const auto state300 = stateOf(StatePropertyType::selection, [](ActionData& data) { data.frame.width = 300; });
    const auto stateNegative = stateOf(StatePropertyType::data, [](ActionData& data) { data.frame.width = -5; });
    const auto stateRelative
        = stateOf(StatePropertyType::data, [](ActionData& data) { data.frame.relativeWidth = 0.25; });

    struct Case {
        const char* name;
        FrameMode mode;
        double width;
        double relativeWidth;
        std::optional<FrameProperty> landscapeVariation;
        const StateProperty* state;
        std::optional<double> inPortrait;
        std::optional<double> inLandscape;
    } cases[] = {
        {"fixed", FrameMode::fixed, 120, -1, landscapeFixed, nullptr, 120, 300},
        {"fixed, state", FrameMode::fixed, 120, -1, landscapeFixed, state300.get(), 300, 300},
        {"fixed, negative state", FrameMode::fixed, 120, -1, landscapeFixed, stateNegative.get(), {}, {}},
        {"fixed, unset", FrameMode::fixed, -1, 0.5, {}, nullptr, {}, {}},
        {"fixed, zero", FrameMode::fixed, 0, -1, {}, nullptr, 0, 0},
        {"relative", FrameMode::relative, 10, 0.5, {}, nullptr, portraitWidth / 2, landscapeWidth / 2},
        {"relative, zero", FrameMode::relative, 10, 0, {}, nullptr, {}, {}},
        {"relative in landscape, node's factor", FrameMode::fixed, 10, 0.5, landscapeRelative, nullptr, 10,
            landscapeWidth / 2},
        {"relative, state", FrameMode::relative, 10, 0.5, {}, stateRelative.get(), portraitWidth / 4,
            landscapeWidth / 4},
        {"flexible", FrameMode::flexible, 10, 0.5, {}, state300.get(), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto node = layoutNode([&](ViewData& node) {
            node.setFrameMode(c.mode);
            node.setWidth(c.width);
            node.setRelativeWidth(c.relativeWidth);
            if (c.landscapeVariation)
                node.setFrameOrientationVariations({{DeviceOrientation::landscape, *c.landscapeVariation}});
        });
        EXPECT_EQ(effectiveFrameWidth(*node, c.state, *portrait), c.inPortrait);
        EXPECT_EQ(effectiveFrameWidth(*node, c.state, *landscape), c.inLandscape);
    }

    // The height reads the height fields and the window's height; relative to the parent it is a
    // percentage of the node's own fraction, whatever the state says.
    const auto node = layoutNode([](ViewData& node) {
        node.setFrameMode(FrameMode::relative);
        node.setRelativeHeight(0.5);
        node.setRelativeWidthToParent(0.25);
        node.setRelativeHeightToParent(-1);
    });
    EXPECT_EQ(effectiveFrameHeight(*node, nullptr, *landscape), landscape->windowSize().get().height / 2);
    node->setFrameMode(FrameMode::relativeToParent);
    const auto parentState
        = stateOf(StatePropertyType::data, [](ActionData& data) { data.frame.relativeWidthToParent = 0.9; });
    EXPECT_EQ(effectiveFrameWidth(*node, parentState.get(), *portrait), 25);
    EXPECT_EQ(effectiveFrameHeight(*node, nullptr, *portrait), std::nullopt);
}

TEST(NodeLayoutTests, ARelativeToParentSpanCountsWholePartsOfItsContainer)
{
    const auto node = layoutNode([](ViewData& node) {
        node.setFrameMode(FrameMode::relativeToParent);
        node.setRelativeWidthToParent(0.29);
    });
    const auto percentage = effectiveFrameWidth(*node, nullptr, *deviceIn(DeviceOrientation::portrait));
    ASSERT_TRUE(percentage);
    EXPECT_EQ(containerRelativeSpan(*percentage), 28) << "0.29 * 100 is just below 29";

    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double percentage;
        std::optional<int> span;
    } cases[] = {
        {25, 25},
        {0.333 * 100, 33},
        {0.335 * 100, 33},
        {0.57 * 100, 56},
        {0.5 * 100, 50},
        {-0.5, 0},
        {33.9999, 33},
        {0.4, 0},
        {std::nan(""), {}},
        {infinity, {}},
        {1e300, {}},
        {2147483648.0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(containerRelativeSpan(c.percentage), c.span) << c.percentage;
}

TEST(NodeLayoutTests, CornerRadiusComesOnlyFromADataStatePropertyFoundByKeyThenByTag)
{
    const auto provider = testsupport::FixedContentProvider::make();
    const auto node = layoutNode([](ViewData& node) {
        node.setCornerRadius(4);
        node.setViewTags({"card", "tile"});
    });
    addHoldingVariation(*node, [](ViewData& data) { data.setCornerRadius(6); });
    const auto radius = [](double value) {
        return stateOf(StatePropertyType::data, [value](ActionData& data) { data.cornerRadius = value; });
    };

    EXPECT_EQ(effectiveCornerRadius(*node, {}, *provider), 6);
    EXPECT_EQ(effectiveCornerRadius(*node, {{"tile", radius(10)}}, *provider), 10);
    EXPECT_EQ(
        effectiveCornerRadius(*node, {{node->statePropertyKey(), radius(12)}, {"card", radius(10)}}, *provider), 12);
    // The key's entry decides even when it sets nothing or is of another type.
    const auto selection = stateOf(StatePropertyType::selection, [](ActionData& data) { data.cornerRadius = 20; });
    const auto empty = stateOf(StatePropertyType::data, [](ActionData&) {});
    EXPECT_EQ(
        effectiveCornerRadius(*node, {{node->statePropertyKey(), selection}, {"card", radius(10)}}, *provider), 6);
    EXPECT_EQ(effectiveCornerRadius(*node, {{node->statePropertyKey(), empty}, {"card", radius(10)}}, *provider), 6);
}

TEST(NodeLayoutTests, InteractabilityAndOpacityTakeTheStateValueOverTheResolvedOne)
{
    const auto provider = testsupport::FixedContentProvider::make();
    const auto node = layoutNode([](ViewData& node) { node.setOpacity(0.5); });
    addHoldingVariation(*node, [](ViewData& data) {
        data.setOpacity(0.8);
        data.setIsInteractable(false);
    });
    const auto unset = stateOf(StatePropertyType::data, [](ActionData&) {});
    const auto set = stateOf(StatePropertyType::selection, [](ActionData& data) {
        data.opacity = 0;
        data.isInteractable = true;
    });
    const auto beyond = stateOf(StatePropertyType::data, [](ActionData& data) { data.opacity = 3; });

    EXPECT_EQ(effectiveOpacity(*node, nullptr, *provider), 0.8);
    EXPECT_EQ(effectiveOpacity(*node, unset.get(), *provider), 0.8);
    EXPECT_EQ(effectiveOpacity(*node, set.get(), *provider), 0);
    EXPECT_EQ(effectiveOpacity(*node, beyond.get(), *provider), 3);
    EXPECT_FALSE(effectiveIsInteractable(*node, nullptr, *provider));
    EXPECT_FALSE(effectiveIsInteractable(*node, unset.get(), *provider));
    EXPECT_TRUE(effectiveIsInteractable(*node, set.get(), *provider));
    EXPECT_TRUE(effectiveIsInteractable(ViewData(), nullptr, *provider));
}

TEST(NodeLayoutTests, OffsetTakesEachCoordinateTheStateSetsOverTheResolvedOne)
{
    const auto provider = testsupport::FixedContentProvider::make();
    const auto node = layoutNode([](ViewData& node) { node.setOffset({1, 2}); });
    addHoldingVariation(*node, [](ViewData& data) { data.setOffset({10, 20}); });
    const auto onlyY = stateOf(StatePropertyType::data, [](ActionData& data) { data.offset.y = -5; });
    const auto both = stateOf(StatePropertyType::data, [](ActionData& data) { data.offset = {7, 0}; });

    EXPECT_EQ(effectiveOffset(*node, nullptr, *provider), (PointInfo{10, 20}));
    EXPECT_EQ(effectiveOffset(*node, onlyY.get(), *provider), (PointInfo{10, -5}));
    EXPECT_EQ(effectiveOffset(*node, both.get(), *provider), (PointInfo{7, 0}));
}

TEST(NodeLayoutTests, AShadowWithoutAColourDrawsNothing)
{
    const auto provider = testsupport::FixedContentProvider::make();
    const auto node = layoutNode([](ViewData& node) { node.setShadow({ColorInfo(), 8, {2, 3}}); });
    EXPECT_EQ(shadowValues(*node, *provider), ShadowValues{});

    const ColorInfo red("", 1, 0, 0, 1, "", ColorSelection::rgb);
    addHoldingVariation(*node, [&](ViewData& data) { data.setShadow({red, 4, {1, -1}}); });
    const auto shadow = shadowValues(*node, *provider);
    EXPECT_EQ(shadow, (ShadowValues{red.color(*provider), 4, 1, -1}));
    EXPECT_TRUE(shadow.color);
}

TEST(NodeLayoutTests, ScrollAxesFollowTheDirectionADataStatePropertySets)
{
    const auto direction = [](StatePropertyType type, std::optional<std::string> text) {
        return stateOf(type, [&](ActionData& data) { data.scrollDirection = text; });
    };
    const auto both = direction(StatePropertyType::data, "both");
    struct Case {
        std::string own;
        std::string key;
        std::shared_ptr<StateProperty> state;
        AxisSet expected;
    } cases[] = {
        {"horizontal", "", nullptr, AxisSet::onlyHorizontal()},
        {"Horizontal", "", nullptr, AxisSet::onlyVertical()},
        {"", "", nullptr, AxisSet::onlyVertical()},
        {"both", "", nullptr, AxisSet::both()},
        {"vertical", "own", both, AxisSet::both()},
        {"vertical", "tag", both, AxisSet::both()},
        {"horizontal", "own", direction(StatePropertyType::data, std::nullopt), AxisSet::onlyHorizontal()},
        {"horizontal", "own", direction(StatePropertyType::selection, "vertical"), AxisSet::onlyHorizontal()},
        {"vertical", "own", direction(StatePropertyType::data, "sideways"), AxisSet::onlyVertical()},
    };
    for (const auto& c : cases) {
        const auto node = layoutNode([&](ViewData& node) {
            node.setScrollDirection(c.own);
            node.setViewTags({"scroller"});
        });
        StateProperties states;
        if (c.state)
            states[c.key == "own" ? node->statePropertyKey() : "scroller"] = c.state;
        EXPECT_EQ(effectiveScrollAxes(*node, states), c.expected) << c.own << " " << c.key;
    }
}
