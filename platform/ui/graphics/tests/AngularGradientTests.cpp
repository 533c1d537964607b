#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/ui/graphics/AngularGradient.h"
#include "platform/ui/graphics/Shape.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using testsupport::ui::sameColor;

TEST(AngularGradient, StopsRunBetweenTheAnglesAndTheRestOfTheTurnSplitsAtTheSeam)
{
    const Color red(1, 0, 0);
    const AngularGradient g{
        Gradient{{{red.opacity(0), 0}, {red, 1}}}, UnitPoint::center(), Angle::fromDegrees(0), Angle::fromDegrees(130)};
    EXPECT_EQ(g.span(), 130);
    EXPECT_EQ(g.seam(), 245);
    struct Case {
        double degrees;
        double alpha;
    };
    for (const auto& c : {Case{0, 0}, Case{65, 0.5}, Case{130, 1}, Case{200, 1}, Case{244, 1}, Case{246, 0},
             Case{359, 0}, Case{360 + 65, 0.5}, Case{-295, 0.5}}) {
        EXPECT_NEAR(g.colorAt(c.degrees).a, c.alpha, 1e-9) << c.degrees;
    }
    // Stops out of order and a turn that starts elsewhere.
    const AngularGradient turned{Gradient{{{Color(0, 0, 1), 1}, {Color(0, 1, 0), 0}}}, UnitPoint::center(),
        Angle::fromDegrees(90), Angle::fromDegrees(450)};
    EXPECT_EQ(turned.span(), 360);
    EXPECT_TRUE(sameColor(turned.colorAt(90), Color(0, 1, 0)));
    EXPECT_TRUE(sameColor(turned.colorAt(270), Color(0, 0.5, 0.5)));
    EXPECT_EQ(gradientColor(Gradient{}, 0.5), Color::clear());
    EXPECT_EQ(g.description(),
        "AngularGradient(" + g.gradient.description() + ", center: " + UnitPoint::center().description()
            + ", startAngle: 0°, endAngle: 130°)");
}

TEST(AngularGradient, AnArcRunsEitherWayRoundTheCircleOfTheRectanglesWidth)
{
    const Rect rect{0, 0, 100, 60};
    auto endOf = [&](const Shape& shape) { return shape.path(rect).elements().back().points[2]; };
    // From 12 o'clock clockwise to 3 o'clock: a quarter.
    const auto quarter = Shape::arc(Angle::fromDegrees(-90), Angle::fromDegrees(0), true).path(rect);
    EXPECT_NEAR(quarter.elements().front().points[0].x, 50, 1e-9);
    EXPECT_NEAR(quarter.elements().front().points[0].y, -20, 1e-9);
    EXPECT_EQ(quarter.elements().size(), 2u);
    EXPECT_NEAR(quarter.boundingRect().maxX(), 100, 1e-6);
    EXPECT_NEAR(quarter.boundingRect().minY(), -20, 1e-6);
    // The other way round covers three quarters, through 9 o'clock and 6 o'clock.
    const auto rest = Shape::arc(Angle::fromDegrees(-90), Angle::fromDegrees(0), false, 10).path(rect);
    EXPECT_EQ(rest.elements().size(), 4u);
    EXPECT_NEAR(rest.boundingRect().minX(), 10, 0.1);
    EXPECT_NEAR(rest.boundingRect().maxY(), 30 + 40, 0.1);
    const auto end = endOf(Shape::arc(Angle::fromDegrees(-90), Angle::fromDegrees(0), false, 10));
    EXPECT_NEAR(end.x, 90, 1e-9);
    EXPECT_NEAR(end.y, 30, 1e-9);
    EXPECT_EQ(Shape::arc(Angle::fromDegrees(-90), Angle::fromDegrees(10), false).description(),
        "Arc(startAngle: -90°, endAngle: 10°, clockwise: false)");
    EXPECT_EQ(Shape::arc(Angle::fromDegrees(5), Angle::fromDegrees(5), true).path(rect).elements().size(), 1u);
}
