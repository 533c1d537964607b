// The geometry of page windows, by tables: style bits and decorations, the resize clamp, the
// window host's alignment for each of a description's and the offsets. Where real page windows
// end on the screen is tried in WindowManagerTests.
#include <gtest/gtest.h>

#include "app/shell/WindowPlacement.h"

using namespace vitrane::app;
namespace wp = vitrane::app::windowplacement;
using Style = vitrane::ui::WindowData::WindowStyle;
using Alignment = vitrane::ui::WindowData::Alignment;
using Frame = vitrane::ui::WindowData::Appearance::Frame;
using platform::ui::LayoutDirection;
using platform::ui::Point;
using platform::ui::Size;

TEST(WindowPlacement, EachStyleAddsItsBitAndOnlyTitledClosableAndResizableDecorate)
{
    const std::vector<std::pair<Style, std::uint32_t>> table{{Style::borderless, 0}, {Style::titled, 1},
        {Style::closable, 2}, {Style::miniaturizable, 4}, {Style::resizable, 8}, {Style::utilityWindow, 0x10},
        {Style::docModalWindow, 0x40}, {Style::nonActivatingPanel, 0x80}, {Style::texturedBackground, 0x100},
        {Style::unifiedTitleAndToolbar, 0x1000}, {Style::hudWindow, 0x2000}, {Style::fullscreen, 0x4000},
        {Style::fullSizeContentView, 0x8000}};
    for (const auto& [style, bit] : table) {
        EXPECT_EQ(wp::styleMask({style}), bit) << static_cast<int>(style);
    }
    EXPECT_EQ(wp::styleMask({Style::resizable, Style::closable, Style::miniaturizable, Style::titled}), 15u);
    EXPECT_EQ(wp::styleMask({Style::titled, Style::titled}), 1u);
    EXPECT_EQ(wp::styleMask({}), 0u);

    EXPECT_EQ(wp::decorations(15), (wp::Decorations{true, true, true}));
    EXPECT_EQ(wp::decorations(0), (wp::Decorations{false, false, false}));
    EXPECT_EQ(wp::decorations(wp::styleMask({Style::titled, Style::resizable})), (wp::Decorations{true, false, true}));
    EXPECT_EQ(wp::decorations(0x4000 | 0x8000 | 4), (wp::Decorations{false, false, false}));
}

TEST(WindowPlacement, ResizeKeepsFixedSidesAndStaysWithinTheLimits)
{
    struct Case {
        bool fixedWidth, fixedHeight;
        Size proposed, current, expected;
    };
    // Limits 500...1000 wide, 400...900 high; the description's height 700.
    const std::vector<Case> table{
        {false, false, {800, 600}, {900, 500}, {800, 600}},
        {false, true, {800, 600}, {900, 500}, {800, 700}},
        {true, false, {800, 600}, {900, 500}, {900, 600}},
        {true, true, {800, 600}, {900, 500}, {900, 500}},
        {false, false, {100, 50}, {900, 500}, {500, 400}},
        {false, false, {5000, 4000}, {900, 500}, {1000, 900}},
        {true, true, {800, 600}, {2000, 100}, {1000, 400}},
        {false, true, {300, 600}, {900, 500}, {500, 700}},
        {true, false, {800, 1200}, {450, 500}, {500, 900}},
    };
    for (const auto& c : table) {
        Frame frame;
        frame.minWidth = 500;
        frame.maxWidth = 1000;
        frame.minHeight = 400;
        frame.maxHeight = 900;
        frame.height = 700;
        frame.fixedWidth = c.fixedWidth;
        frame.fixedHeight = c.fixedHeight;
        EXPECT_EQ(wp::clampedResize(frame, c.proposed, c.current), c.expected)
            << c.fixedWidth << c.fixedHeight << " " << c.proposed.width << "x" << c.proposed.height;
    }
}

TEST(WindowPlacement, EachAlignmentOfADescriptionIsTheWindowHostsOfTheSameName)
{
    using platform::gtk::WindowAlignment;
    const std::vector<std::pair<Alignment, WindowAlignment>> table{{Alignment::top, WindowAlignment::top},
        {Alignment::trailing, WindowAlignment::trailing}, {Alignment::bottom, WindowAlignment::bottom},
        {Alignment::leading, WindowAlignment::leading}, {Alignment::topLeading, WindowAlignment::topLeading},
        {Alignment::topTrailing, WindowAlignment::topTrailing}, {Alignment::center, WindowAlignment::center},
        {Alignment::bottomLeading, WindowAlignment::bottomLeading},
        {Alignment::bottomTrailing, WindowAlignment::bottomTrailing}, {Alignment::none, WindowAlignment::none}};
    for (const auto& [alignment, expected] : table) {
        EXPECT_EQ(wp::windowAlignment(alignment), expected) << static_cast<int>(alignment);
    }
}

TEST(WindowPlacement, OffsetsMirrorXInRightToLeftAndAddTheMenuBarToY)
{
    EXPECT_EQ(wp::offsetOrigin({560, 340}, 30, 10, LayoutDirection::leftToRight), (Point{590, 306}));
    EXPECT_EQ(wp::offsetOrigin({560, 340}, 30, 10, LayoutDirection::rightToLeft), (Point{530, 306}));
    EXPECT_EQ(wp::offsetOrigin({560, 340}, 0, 0, LayoutDirection::leftToRight), (Point{560, 316}));
    EXPECT_EQ(wp::offsetOrigin({560, 340}, -20, -24, LayoutDirection::rightToLeft), (Point{580, 340}));
    EXPECT_EQ(wp::offsetOrigin({0, 0}, 5, 6, LayoutDirection::leftToRight, 0), (Point{5, -6}));
}
