#include <gtest/gtest.h>

#include "platform/ui/graphics/Transition.h"

using namespace platform::ui;

TEST(Transitions, DescribeWhatTheyAreMadeOf)
{
    struct Case {
        Transition transition;
        const char* description;
    };
    const Case cases[] = {
        {Transition(), "identity"},
        {Transition::move(Edge::leading), "move(edge: leading)"},
        {Transition::offset(10, -2.5), "offset(x: 10, y: -2.5)"},
        {Transition::scale(0.5).animation(Animation::easeIn(0.3)), "scale(0.5, anchor: center).animation(easeIn(0.3))"},
        {Transition::opacity().animation(std::nullopt), "opacity.animation(none)"},
        {Transition::asymmetric(Transition::slide(), Transition::opacity()),
            "asymmetric(insertion: slide, removal: opacity)"},
        {Transition::slide().combined(Transition::opacity()).combined(Transition::scale(2, UnitPoint::zero())),
            "slide.combined(with: opacity).combined(with: scale(2, anchor: topLeading))"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.transition.description(), c.description);
}

TEST(Transitions, CompareEveryPartAndTheAttachedAnimation)
{
    EXPECT_EQ(Transition::move(Edge::top), Transition::move(Edge::top));
    EXPECT_NE(Transition::move(Edge::top), Transition::move(Edge::bottom));
    EXPECT_NE(Transition::scale(0.5), Transition::scale(0.5, UnitPoint::top()));
    EXPECT_NE(Transition::opacity(), Transition::slide());

    // Following the surrounding animation, running without one and running with one all differ.
    const auto plain = Transition::opacity();
    const auto unanimated = plain.animation(std::nullopt);
    const auto animated = plain.animation(Animation::linear());
    EXPECT_NE(plain, unanimated);
    EXPECT_NE(unanimated, animated);
    EXPECT_FALSE(plain.attachedAnimation().has_value());
    ASSERT_TRUE(unanimated.attachedAnimation().has_value());
    EXPECT_FALSE(unanimated.attachedAnimation()->has_value());

    // Pairs compare by value, not by the shared parts they hold.
    const auto pair = Transition::asymmetric(Transition::slide(), plain);
    EXPECT_EQ(pair, Transition::asymmetric(Transition::slide(), Transition::opacity()));
    EXPECT_NE(pair, Transition::asymmetric(Transition::slide(), unanimated));
    EXPECT_NE(pair, Transition::slide().combined(plain));
    ASSERT_NE(pair.first(), nullptr);
    EXPECT_EQ(*pair.second(), plain);
    EXPECT_EQ(plain.first(), nullptr);
}
