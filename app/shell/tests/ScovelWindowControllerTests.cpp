// The rounded-corner window's content, rendered headless: the window background inside corners
// of radius 10, and a shadow that falls below more than above.
#include <gtest/gtest.h>

#include "app/shell/ScovelWindowController.h"
#include "platform/ui/description/Primitives.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace vitrane::app;
using platform::ui::Color;

TEST(RoundedWindow, TheContentSitsInsideRoundedCornersOverAShadowThatFallsDown)
{
    const platform::ui::Size size{200, 120};
    const auto shot = testsupport::ui::renderToPng(roundedRectShadowView(platform::ui::View()), size);
    const int m = static_cast<int>(roundedWindowShadowMargin);
    const Color grey{0.925, 0.925, 0.925, 1};
    EXPECT_TRUE(testsupport::ui::sameColor(shot.pixel(100, 60), grey, 0.03));
    // Just inside the straight edges the background shows; in the very corner it does not.
    EXPECT_TRUE(testsupport::ui::sameColor(shot.pixel(100, m + 1), grey, 0.03));
    EXPECT_TRUE(testsupport::ui::sameColor(shot.pixel(m + 1, 60), grey, 0.03));
    EXPECT_FALSE(testsupport::ui::sameColor(shot.pixel(m, m), grey, 0.03));
    // The shadow: darker just below the bottom edge than just above the top edge.
    const auto below = shot.pixel(100, 120 - m + 1);
    const auto above = shot.pixel(100, m - 2);
    EXPECT_LT(below.r, above.r);
    EXPECT_LT(below.r, 0.98);
}
