// The geometry of page windows, by tables: style bits and decorations, the resize clamp, the
// alignment on a screen, the offsets and the conversion to X11's top-left corner.
#include <gtest/gtest.h>

#include "app/shell/WindowPlacement.h"

using namespace vitrane::app;
namespace wp = vitrane::app::windowplacement;
using Style = vitrane::ui::WindowData::WindowStyle;
using Alignment = vitrane::ui::WindowData::Alignment;
using Frame = vitrane::ui::WindowData::Appearance::Frame;
using platform::ui::LayoutDirection;
using platform::ui::Point;
using platform::ui::Rect;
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

TEST(WindowPlacement, AlignmentPlacesTheWindowOnTheScreenByEdgeCornerOrCentre)
{
    struct Case {
        Alignment alignment;
        LayoutDirection direction;
        Rect screen;
        Size window;
        Point expected;
    };
    const Rect main{0, 0, 1920, 1080};
    const Size window{800, 600};
    const auto ltr = LayoutDirection::leftToRight, rtl = LayoutDirection::rightToLeft;
    const std::vector<Case> table{
        {Alignment::center, ltr, main, window, {560, 340}},
        {Alignment::none, ltr, main, window, {560, 340}},
        {Alignment::center, rtl, main, window, {560, 340}},
        {Alignment::top, ltr, main, window, {560, 480}},
        {Alignment::bottom, ltr, main, window, {560, 0}},
        {Alignment::topLeading, ltr, main, window, {0, 480}},
        {Alignment::topLeading, rtl, main, window, {1120, 480}},
        {Alignment::topTrailing, ltr, main, window, {1120, 480}},
        {Alignment::topTrailing, rtl, main, window, {0, 480}},
        {Alignment::bottomLeading, ltr, main, window, {0, 0}},
        {Alignment::bottomLeading, rtl, main, window, {1120, 0}},
        {Alignment::bottomTrailing, ltr, main, window, {1120, 0}},
        {Alignment::bottomTrailing, rtl, main, window, {0, 0}},
        {Alignment::leading, ltr, main, window, {0, 240}},
        {Alignment::leading, rtl, main, window, {1120, 240}},
        {Alignment::trailing, ltr, main, window, {1120, 240}},
        {Alignment::trailing, rtl, main, window, {0, 240}},
        // A secondary screen: positions are absolute.
        {Alignment::center, ltr, {1920, 0, 1920, 1080}, window, {2480, 340}},
        {Alignment::topLeading, ltr, {1920, 0, 1920, 1080}, window, {1920, 480}},
        // Taller than half the screen; no clamping.
        {Alignment::center, ltr, main, {800, 1000}, {560, 140}},
        {Alignment::top, ltr, main, {800, 1000}, {560, 80}},
        {Alignment::top, ltr, main, {800, 1200}, {560, -120}},
    };
    for (const auto& c : table) {
        EXPECT_EQ(wp::alignedOrigin(c.alignment, c.direction, c.screen, c.window), c.expected)
            << static_cast<int>(c.alignment) << " rtl=" << (c.direction == rtl) << " screen x=" << c.screen.minX();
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

TEST(WindowPlacement, ThePlacedFrameBecomesTheTopLeftCornerOnTheX11Screen)
{
    // Bottom-up y 316 on a 1080-high screen: the window's top edge is 1080 - 316 - 600 = 164 down.
    EXPECT_EQ(wp::topLeftOnScreen({560, 316}, {800, 600}, {0, 0, 1920, 1080}), (Point{560, 164}));
    EXPECT_EQ(wp::topLeftOnScreen({0, 480}, {800, 600}, {0, 0, 1920, 1080}), (Point{0, 0}));
    EXPECT_EQ(wp::topLeftOnScreen({1920, 0}, {800, 600}, {1920, 200, 1920, 1080}), (Point{1920, 680}));

    Frame frame;
    frame.width = 800;
    frame.height = 600;
    frame.alignment = Alignment::topLeading;
    frame.offsetX = 40;
    frame.offsetY = 16;
    // Top-leading, moved 40 right (left in right-to-left) and 16 + 24 down.
    EXPECT_EQ(wp::placeWindow(frame, LayoutDirection::leftToRight, {0, 0, 1920, 1080}), (Point{40, 40}));
    EXPECT_EQ(wp::placeWindow(frame, LayoutDirection::rightToLeft, {0, 0, 1920, 1080}), (Point{1080, 40}));
    frame.alignment = Alignment::center;
    frame.offsetX = 0;
    frame.offsetY = 0;
    EXPECT_EQ(wp::placeWindow(frame, LayoutDirection::leftToRight, {1920, 0, 1920, 1080}), (Point{2480, 164}));
}
