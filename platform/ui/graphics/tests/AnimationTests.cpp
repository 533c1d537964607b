#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/graphics/Animation.h"
#include "platform/ui/graphics/Geometry.h"

using namespace platform::ui;

namespace {
double at(const Animation& animation, double elapsed)
{
    return animation.fraction(elapsed, animation.totalDuration());
}
} // namespace

TEST(AnimationCurves, TimingCurvesDelaysAndDurations)
{
    struct Case {
        Animation animation;
        double elapsed;
        double expected;
    };
    const Case cases[] = {
        {Animation::easeInOut(1), 0.5, 0.5},
        {Animation::easeInOut(1), 0.25, 0.129},
        {Animation::linear(2), 0.5, 0.25},
        {Animation::easeIn(1), 0.5, 0.315},
        {Animation::easeOut(1), 0.5, 0.685},
        {Animation::easeIn(1).delayed(0.5), 0.4, 0},
        {Animation::easeIn(1).delayed(0.5), 1.0, 0.315},
        {Animation::standard(), Animation::standardDuration, 1},
        {Animation::linear(), 0.175, 0.5},
        // No time at all, or one that is not a number: the change shows at once.
        {Animation::linear(0), 0, 1},
        {Animation::linear(std::nan("")), 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(at(c.animation, c.elapsed), c.expected, 0.002) << c.animation.description() << " @ " << c.elapsed;
    }
    EXPECT_DOUBLE_EQ(Animation::easeIn().totalDuration(), 0.35);
    EXPECT_DOUBLE_EQ(Animation::easeIn(2).delayed(0.3).totalDuration(), 2.3);
    EXPECT_DOUBLE_EQ(Animation::linear(1).repeatCount(3).totalDuration(), 3);
    EXPECT_TRUE(std::isinf(Animation::linear(1).repeatForever().totalDuration()));
}

TEST(AnimationCurves, SpringsOvershootThenSettle)
{
    auto peak = [](const Animation& a) {
        double total = a.totalDuration(), best = 0;
        for (double t = 0; t < total; t += 0.005) {
            best = std::max(best, at(a, t));
        }
        return best;
    };
    Animation bouncy = Animation::spring({0.5, 0.5, 0});
    double rest = bouncy.totalDuration();
    EXPECT_GT(rest, 0.5);
    EXPECT_LT(rest, 3);
    EXPECT_GT(peak(bouncy), 1.1);
    EXPECT_NEAR(at(bouncy, rest - 0.01), 1, 0.002);
    EXPECT_EQ(at(bouncy, rest), 1);

    // Critically damped and overdamped springs never pass their target.
    EXPECT_LE(peak(Animation::spring({0.5, 1, 0})), 1.0);
    EXPECT_LE(peak(Animation::spring({0.5, 2, 0})), 1.0);
    // Without damping a spring would swing for ever; it stops after ten seconds.
    EXPECT_DOUBLE_EQ(Animation::spring({0.5, 0, 0}).totalDuration(), 10);
    // A spring without a response is no spring: the change shows at once.
    EXPECT_EQ(Animation::spring({0, 0.8, 0}).totalDuration(), 0);
}

TEST(AnimationCurves, RepeatsRunAgainAndDescribeThemselves)
{
    Animation twice = Animation::linear(1).repeatCount(2, true);
    EXPECT_NEAR(at(twice, 0.25), 0.25, 1e-9);
    EXPECT_NEAR(at(twice, 1.25), 0.75, 1e-9);
    EXPECT_EQ(at(twice, 2), 1);
    Animation forever = Animation::linear(1).repeatForever(false);
    EXPECT_NEAR(at(forever, 7.25), 0.25, 1e-9);

    EXPECT_EQ(twice.description(), "linear(1) repeatCount(2, autoreverses: true)");
    EXPECT_EQ(forever.description(), "linear(1) repeatForever(autoreverses: false)");
    EXPECT_EQ(Animation::easeIn(2).delayed(0.3).description(), "easeIn(2) delay 0.3");
    EXPECT_NE(Animation::linear(1), Animation::linear(1).repeatForever());
}
