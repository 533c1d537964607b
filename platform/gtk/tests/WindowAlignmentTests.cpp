// Where an aligned window's origin lies on its screen, headless: the table of edges, corners and
// centre in both directions, screens away from the origin, windows larger than the screen, and
// a direction beyond the two known ones.
#include <gtest/gtest.h>

#include "platform/gtk/WindowAlignment.h"

using platform::gtk::WindowAlignment;
using platform::ui::LayoutDirection;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;

namespace {

constexpr auto ltr = LayoutDirection::leftToRight;
constexpr auto rtl = LayoutDirection::rightToLeft;
// A direction a later platform might add.
const auto otherDirection = static_cast<LayoutDirection>(7);

} // namespace

TEST(WindowAlignment, TheOriginSitsAtTheNamedEdgeCornerOrCentre)
{
    struct Case {
        WindowAlignment alignment;
        LayoutDirection direction;
        Rect screen;
        Size window;
        Point expected;
    };
    const Rect screen{0, 0, 1920, 1080};
    const Rect secondScreen{1920, 0, 1920, 1080};
    const Size window{800, 600};
    const Size tall{800, 1000};
    const Size huge{2400, 1300};
    const std::vector<Case> cases{
        {WindowAlignment::center, ltr, screen, window, {560, 340}},
        {WindowAlignment::none, ltr, screen, window, {560, 340}},
        {WindowAlignment::none, rtl, screen, window, {560, 340}},
        {WindowAlignment::top, ltr, screen, window, {560, 480}},
        {WindowAlignment::top, rtl, screen, window, {560, 480}},
        {WindowAlignment::bottom, ltr, screen, window, {560, 0}},
        {WindowAlignment::topLeading, ltr, screen, window, {0, 480}},
        {WindowAlignment::topLeading, rtl, screen, window, {1120, 480}},
        {WindowAlignment::topTrailing, ltr, screen, window, {1120, 480}},
        {WindowAlignment::topTrailing, rtl, screen, window, {0, 480}},
        {WindowAlignment::bottomLeading, ltr, screen, window, {0, 0}},
        {WindowAlignment::bottomLeading, rtl, screen, window, {1120, 0}},
        {WindowAlignment::bottomTrailing, ltr, screen, window, {1120, 0}},
        {WindowAlignment::bottomTrailing, rtl, screen, window, {0, 0}},
        {WindowAlignment::leading, ltr, screen, window, {0, 240}},
        {WindowAlignment::leading, rtl, screen, window, {1120, 240}},
        {WindowAlignment::trailing, ltr, screen, window, {1120, 240}},
        {WindowAlignment::trailing, rtl, screen, window, {0, 240}},
        {WindowAlignment::center, ltr, screen, tall, {560, 140}},
        {WindowAlignment::top, ltr, screen, tall, {560, 80}},
        // A second screen to the right: every x moves by 1920.
        {WindowAlignment::center, ltr, secondScreen, window, {2480, 340}},
        {WindowAlignment::topLeading, ltr, secondScreen, window, {1920, 480}},
        {WindowAlignment::bottomTrailing, ltr, secondScreen, window, {3040, 0}},
        {WindowAlignment::leading, rtl, secondScreen, window, {3040, 240}},
        // Larger than the screen: kept, and placed by the same formulas beyond the edges.
        {WindowAlignment::center, ltr, screen, huge, {-240, -10}},
        {WindowAlignment::topTrailing, ltr, screen, huge, {-480, -220}},
        {WindowAlignment::bottomLeading, rtl, screen, huge, {-480, 0}},
        // Directions beyond the known two: the alignments that do not depend on it still place.
        {WindowAlignment::top, otherDirection, screen, window, {560, 480}},
        {WindowAlignment::center, otherDirection, screen, window, {560, 340}},
    };
    for (const auto& c : cases) {
        const auto origin = platform::gtk::alignedOrigin(c.alignment, c.direction, c.screen, c.window);
        ASSERT_TRUE(origin) << static_cast<int>(c.alignment);
        EXPECT_EQ(*origin, c.expected) << static_cast<int>(c.alignment) << " direction "
                                       << static_cast<int>(c.direction) << " screen x " << c.screen.minX();
    }
}

TEST(WindowAlignment, AnUnknownDirectionGivesNoPlaceToTheAlignmentsThatDependOnIt)
{
    for (auto alignment : {WindowAlignment::trailing, WindowAlignment::leading, WindowAlignment::topLeading,
             WindowAlignment::topTrailing, WindowAlignment::bottomLeading, WindowAlignment::bottomTrailing}) {
        EXPECT_FALSE(platform::gtk::alignedOrigin(alignment, otherDirection, {0, 0, 1920, 1080}, {800, 600}))
            << static_cast<int>(alignment);
    }
}

TEST(WindowAlignment, PlacementCoordinatesTurnIntoTheXServersTopLeftOnes)
{
    // The main screen's bottom edge is y = 0 and y grows upwards.
    const Rect main{0, 0, 1920, 1080};
    EXPECT_EQ(platform::gtk::placementFrame(main, main), main);
    // A screen beside it, 200 lower on the X server: its bottom lies 200 below the main one's.
    EXPECT_EQ(platform::gtk::placementFrame({1920, 200, 1920, 1080}, main), (Rect{1920, -200, 1920, 1080}));
    // A window 600 high whose bottom-left is at y 480 has its top at the screen's top edge.
    EXPECT_EQ(platform::gtk::x11TopLeft({0, 480}, {800, 600}, main), (Point{0, 0}));
    EXPECT_EQ(platform::gtk::x11TopLeft({560, 340}, {800, 600}, main), (Point{560, 140}));
    EXPECT_EQ(platform::gtk::x11TopLeft({1920, -200}, {800, 600}, main), (Point{1920, 680}));
}
