#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/json.hpp>

#include "platform/reactive/Cancellable.h"
#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/properties/TransitionInfo.h"

using namespace vitrane::ui;
using platform::ui::Animation;
using platform::ui::Edge;
using platform::ui::Transition;
using platform::ui::UnitPoint;
using testsupport::decoded;
using testsupport::encoded;
using testsupport::expectRoundTrip;
using testsupport::failsToDecode;

namespace {

const char* const symmetricMove
    = R"({"isAsymmetric": false, "nonAsymmetricTransitionInfo": {"transitionType": "Move", "edgeType": "Leading"},
          "insertion": {}, "removal": {}})";

NonAsymmetricTransitionInfo described(TransitionType type, EdgeType edge = EdgeType::bottom, double offsetX = 0,
    double offsetY = 0, double scale = 0, UnitPointInfo anchor = UnitPointInfo::zero)
{
    NonAsymmetricTransitionInfo info;
    info.transitionType = type;
    info.edgeType = edge;
    info.offsetX = offsetX;
    info.offsetY = offsetY;
    info.scale = scale;
    info.anchor = anchor;
    return info;
}

TransitionInfo symmetric(NonAsymmetricTransitionInfo info)
{
    TransitionInfo transition;
    transition.nonAsymmetricTransitionInfo = std::move(info);
    return transition;
}

} // namespace

TEST(TransitionInfoTests, InnerDescriptionsFallBackPerKey)
{
    EXPECT_EQ(decoded<NonAsymmetricTransitionInfo>("{}"), NonAsymmetricTransitionInfo{});
    // Raw values are matched exactly: "move" is no type, and the default type is opacity.
    const auto lowerCase = decoded<NonAsymmetricTransitionInfo>(R"({"transitionType": "move"})");
    EXPECT_EQ(lowerCase, NonAsymmetricTransitionInfo{});
    EXPECT_EQ(lowerCase.transitionType, TransitionType::opacity);
    EXPECT_EQ(lowerCase.edgeType, EdgeType::bottom);
    EXPECT_EQ(lowerCase.scale, 0);
    EXPECT_EQ(lowerCase.anchor, UnitPointInfo::zero);

    const auto mixed = decoded<NonAsymmetricTransitionInfo>(
        R"({"transitionType": "Offset", "offsetX": "4", "offsetY": -3, "anchor": "middle", "animation": 5})");
    EXPECT_EQ(mixed, described(TransitionType::offset, EdgeType::bottom, 0, -3));
    EXPECT_TRUE(failsToDecode<NonAsymmetricTransitionInfo>("[]"));

    const auto written = encoded(NonAsymmetricTransitionInfo{});
    EXPECT_EQ(written.as_object().size(), 7u);
    EXPECT_EQ(written.at("transitionType"), "Opacity");
    EXPECT_EQ(written.at("anchor"), "zero");
    EXPECT_EQ(written.at("animation").as_object().size(), 16u);
}

TEST(TransitionInfoTests, DescriptionsNeedAllFourKeys)
{
    const auto move = decoded<TransitionInfo>(symmetricMove);
    EXPECT_FALSE(move.isAsymmetric);
    EXPECT_EQ(move.nonAsymmetricTransitionInfo.transitionType, TransitionType::move);
    EXPECT_EQ(move.nonAsymmetricTransitionInfo.edgeType, EdgeType::leading);
    EXPECT_EQ(move.transition(), Transition::move(Edge::leading));
    EXPECT_FALSE(move.transition().attachedAnimation().has_value());

    auto json = boost::json::parse(symmetricMove).as_object();
    json.erase("removal");
    EXPECT_TRUE(failsToDecode<TransitionInfo>(boost::json::serialize(json)));
    for (const char* bad : {R"({"isAsymmetric": 0, "nonAsymmetricTransitionInfo": {}, "insertion": {}, "removal": {}})",
             R"({"isAsymmetric": true, "nonAsymmetricTransitionInfo": {}, "insertion": {}, "removal": null})",
             R"({"isAsymmetric": true, "nonAsymmetricTransitionInfo": {}, "insertion": "Slide", "removal": {}})"})
        EXPECT_TRUE(failsToDecode<TransitionInfo>(bad)) << bad;
    // One bad description fails a whole list (which a node then leaves empty).
    EXPECT_TRUE(failsToDecode<std::vector<TransitionInfo>>(
        std::string("[") + symmetricMove + R"(, {"isAsymmetric": false, "insertion": {}, "removal": {}}])"));
    EXPECT_EQ(decoded<std::vector<TransitionInfo>>(std::string("[") + symmetricMove + "]").size(), 1u);

    // Written in full, the descriptions that do not count included.
    const auto written = encoded(TransitionInfo{});
    EXPECT_EQ(written.as_object().size(), 4u);
    for (const char* key : {"nonAsymmetricTransitionInfo", "insertion", "removal"})
        EXPECT_EQ(written.at(key).as_object().size(), 7u) << key;

    TransitionInfo asymmetric;
    asymmetric.isAsymmetric = true;
    asymmetric.insertion.transitionType = TransitionType::scale;
    asymmetric.insertion.scale = 0.5;
    asymmetric.insertion.anchor = UnitPointInfo::center;
    asymmetric.removal.offsetX = -0.0;
    asymmetric.nonAsymmetricTransitionInfo.transitionType = TransitionType::slide;
    expectRoundTrip(asymmetric);
    auto other = asymmetric;
    other.nonAsymmetricTransitionInfo.transitionType = TransitionType::identity;
    EXPECT_NE(other, asymmetric);
    EXPECT_NE(other.hashValue(), asymmetric.hashValue());
    other = asymmetric;
    other.removal.offsetX = 0;
    EXPECT_EQ(other.hashValue(), asymmetric.hashValue());
}

TEST(TransitionInfoTests, TransitionsCarryTheirOwnAnimation)
{
    auto scale = described(TransitionType::scale, EdgeType::top, 3, 4, 0.5, UnitPointInfo::center);
    scale.animation.animationType = AnimationInfo::AnimationType::easeIn;
    scale.animation.duration = 0.3;
    NonAsymmetricTransitionInfo fade;
    fade.animation.animationType = AnimationInfo::AnimationType::none;
    TransitionInfo asymmetric{true, described(TransitionType::slide), scale, fade};

    EXPECT_EQ(asymmetric.transition(),
        Transition::asymmetric(Transition::scale(0.5, UnitPoint::center()).animation(Animation::easeIn(0.3)),
            Transition::opacity().animation(std::nullopt)));
    EXPECT_EQ(asymmetric.title(), "Asymmetric");

    struct Case {
        NonAsymmetricTransitionInfo info;
        Transition transition;
    };
    auto springy = described(TransitionType::offset, EdgeType::top, 3, -4);
    springy.animation.animationType = AnimationInfo::AnimationType::spring;
    springy.animation.delay = 1;
    auto standard = described(TransitionType::move, EdgeType::trailing);
    standard.animation.animationType = AnimationInfo::AnimationType::default_;
    standard.animation.delay = 2;
    const Case cases[] = {
        {described(TransitionType::identity), Transition::identity()},
        {described(TransitionType::slide, EdgeType::top), Transition::slide()},
        {springy, Transition::offset(3, -4).animation(Animation::spring({}).delayed(1))},
        {standard, Transition::move(Edge::trailing).animation(Animation::standard())},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.info.transition(), c.transition) << c.info.transition().description();
    EXPECT_EQ(symmetric(described(TransitionType::offset)).title(), "Offset");
    EXPECT_EQ(TransitionInfo{}.title(), "Opacity");
}

TEST(TransitionInfoTests, ListsCombineInOrder)
{
    EXPECT_EQ(combinedTransition({}), std::nullopt);
    const auto slide = symmetric(described(TransitionType::slide));
    const auto fade = symmetric(described(TransitionType::opacity));
    const auto scale = symmetric(described(TransitionType::scale, EdgeType::bottom, 0, 0, 2));
    EXPECT_EQ(combinedTransition({slide}), Transition::slide());
    const auto combined = combinedTransition({slide, fade, scale});
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->description(), "slide.combined(with: opacity).combined(with: scale(2, anchor: topLeading))");
}

TEST(TransitionInfoTests, TheStoreAnnouncesBeforeItStores)
{
    NonAsymmetricTransitionStore store(TransitionType::move, EdgeType::leading, 1, 2, 3, UnitPointInfo::top);
    EXPECT_EQ(store.transitionInfo(), described(TransitionType::move, EdgeType::leading, 1, 2, 3, UnitPointInfo::top));

    std::vector<std::string> events;
    auto willChange = store.objectWillChange().sink(
        [&](auto) { events.push_back("will change, edge " + std::string(foundation::rawValue(*store.edgeType))); });
    auto edges = store.edgeType.publisher().sink(
        [&](EdgeType edge) { events.push_back("edge " + std::string(foundation::rawValue(edge))); });
    store.edgeType = EdgeType::top;
    store.scale = 0.25;
    EXPECT_EQ(events,
        (std::vector<std::string>{"edge Leading", "will change, edge Leading", "edge Top", "will change, edge Top"}));
    EXPECT_EQ(store.transitionInfo().scale, 0.25);
    EXPECT_EQ(store.transitionInfo().animation, AnimationInfo{});
}
