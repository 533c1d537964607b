#include <gtest/gtest.h>

#include <optional>

#include <boost/json.hpp>

#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/properties/AnimationInfo.h"
#include "viewengine/properties/CascadeAnimationInfo.h"

using namespace vitrane::ui;
using platform::ui::Animation;
using testsupport::decoded;
using testsupport::encoded;
using Type = AnimationInfo::AnimationType;

TEST(AnimationInfoTests, TheDescribedAnimation)
{
    struct Case {
        const char* json;
        std::optional<Animation> animation;
    };
    const Case cases[] = {
        {"{}", std::nullopt},
        {R"({"animationType": "none", "duration": 1})", std::nullopt},
        {R"({"animationType": "EaseIn", "duration": 2})", std::nullopt},
        {R"({"animationType": "easeIn", "duration": 2, "delay": 0.3})", Animation::easeIn(2).delayed(0.3)},
        {R"({"animationType": "easeIn", "duration": -1})", Animation::easeIn()},
        {R"({"animationType": "easeInOut", "duration": 0.3})", Animation::easeInOut(0.3)},
        {R"({"animationType": "linear", "delay": 0})", Animation::linear().delayed(0)},
        {R"({"animationType": "default", "duration": 2, "delay": 1})", Animation::standard()},
        {R"({"animationType": "spring", "duration": 3})", Animation::spring({0.55, 0.825, 0})},
        {R"({"animationType": "spring", "response": 1, "dampingFraction": 0.5, "blendDuration": 0.2, "delay": 2})",
            Animation::spring({1, 0.5, 0.2}).delayed(2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decoded<AnimationInfo>(c.json).animation(), c.animation) << c.json;

    const auto delayed = decoded<AnimationInfo>(cases[3].json).animation();
    ASSERT_TRUE(delayed);
    EXPECT_EQ(delayed->curve(), platform::ui::TimingCurve::easeIn);
    EXPECT_EQ(delayed->duration(), 2);
    EXPECT_EQ(delayed->delay(), 0.3);
    EXPECT_EQ(delayed->description(), "easeIn(2) delay 0.3");
    EXPECT_EQ(Animation::spring({}).curve(), std::nullopt);
}

TEST(AnimationInfoTests, KeysFallBackOnTheirOwnAndAllSixteenAreWritten)
{
    EXPECT_EQ(decoded<AnimationInfo>("{}"), AnimationInfo{});
    const auto read = decoded<AnimationInfo>(
        R"({"animateOnAppearType": "scrollFromBottom", "offset": {"y": 5}, "opacity": "1", "onlyAnimateOnce": false})");
    EXPECT_EQ(read.animateOnAppearType, AnimationInfo::AnimateOnAppearType::viewLoad);
    EXPECT_EQ(read.offset, (PointInfo{0, 5}));
    EXPECT_EQ(read.opacity, 0.5);
    EXPECT_FALSE(read.onlyAnimateOnce);
    EXPECT_EQ(decoded<AnimationInfo>(R"({"animateOnAppearType": "Scroll From Bottom"})").animateOnAppearType,
        AnimationInfo::AnimateOnAppearType::scrollFromBottom);

    const auto written = encoded(AnimationInfo{});
    EXPECT_EQ(written.as_object().size(), 16u);
    EXPECT_EQ(written.at("duration"), -1.0);
    EXPECT_EQ(written.at("offset"), boost::json::parse(R"({"x": 0.0, "y": 20.0})"));

    AnimationInfo changed;
    changed.animationType = Type::easeOut;
    changed.duration = 0;
    changed.scrollFromBottomIsInteractive = true;
    changed.animateOnAppear = true;
    changed.scale = 0.8;
    const auto back = testsupport::roundTripped(changed);
    EXPECT_EQ(back, changed);
    EXPECT_EQ(back.hashValue(), changed.hashValue());
    EXPECT_NE(changed.hashValue(), AnimationInfo{}.hashValue());

    EXPECT_EQ(displayName(Type::easeInOut), "Ease In / Ease Out");
    EXPECT_EQ(displayName(Type::none), "");
    EXPECT_TRUE(takesDuration(Type::linear));
    EXPECT_FALSE(takesDuration(Type::spring));
    EXPECT_TRUE(hasTimingParameters(Type::spring));
    EXPECT_FALSE(hasTimingParameters(Type::default_));
}

TEST(CascadeAnimationInfoTests, KeysFallBackOnTheirOwnAndAllNineAreWritten)
{
    const auto read = decoded<CascadeAnimationInfo>(R"({"isEnabled": true, "delay": "x", "animationInfo": 3})");
    CascadeAnimationInfo expected;
    expected.isEnabled = true;
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(expected.disableForScreenReader);
    EXPECT_EQ(expected.startingYOffset, 20);
    EXPECT_EQ(encoded(CascadeAnimationInfo{}).as_object().size(), 9u);

    CascadeAnimationInfo changed;
    changed.shouldReplay = true;
    changed.startingOpacity = 0.2;
    changed.delay = 0.1;
    changed.bottomThreshold = 900;
    changed.topThreshold = 10;
    changed.animationInfo.animationType = Type::spring;
    EXPECT_EQ(testsupport::roundTripped(changed), changed);
}
