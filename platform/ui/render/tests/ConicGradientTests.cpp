#include <gtest/gtest.h>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using testsupport::ui::sameColor;

TEST(ConicGradient, FillsAndStrokesAroundTheCentreOfTheShape)
{
    const AngularGradient gradient{Gradient{{{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}}}, UnitPoint::center(),
        Angle::fromDegrees(0), Angle::fromDegrees(180)};
    ViewHost filled(ShapeView(Shape::rectangle()).fill(gradient), {200, 200});
    const auto picture = filled.render();
    // 3 o'clock starts red; 6 o'clock is half way; 9 o'clock ends blue; the rest of the turn is
    // blue up to 12 o'clock and red after it.
    EXPECT_TRUE(sameColor(picture.pixel(180, 101), Color(1, 0, 0), 0.05)) << picture.pixel(180, 101).description();
    EXPECT_TRUE(sameColor(picture.pixel(100, 180), Color(0.5, 0, 0.5), 0.05)) << picture.pixel(100, 180).description();
    EXPECT_TRUE(sameColor(picture.pixel(20, 100), Color(0, 0, 1), 0.05)) << picture.pixel(20, 100).description();
    EXPECT_TRUE(sameColor(picture.pixel(60, 60), Color(0, 0, 1), 0.02)) << picture.pixel(60, 60).description();
    EXPECT_TRUE(sameColor(picture.pixel(140, 60), Color(1, 0, 0), 0.02)) << picture.pixel(140, 60).description();
    // The corners are covered too.
    EXPECT_TRUE(sameColor(picture.pixel(1, 1), Color(0, 0, 1), 0.02)) << picture.pixel(1, 1).description();
    EXPECT_TRUE(sameColor(picture.pixel(198, 198), Color(0.75, 0, 0.25), 0.05))
        << picture.pixel(198, 198).description();

    ViewHost stroked(ShapeView(Shape::circle()).strokeBorder(gradient, 10), {200, 200});
    const auto ring = stroked.render();
    EXPECT_TRUE(sameColor(ring.pixel(4, 100), Color(0, 0, 1), 0.05)) << ring.pixel(4, 100).description();
    EXPECT_TRUE(sameColor(ring.pixel(100, 100), Color::white())) << ring.pixel(100, 100).description();
    EXPECT_NE(stroked.description().find("AngularGradient("), std::string::npos) << stroked.description();
}
