// What scroll views pick up from their environment: clipping, bouncing, indicators, and where a
// drag lets them settle.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/time/Clock.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/NavigationViewStyle.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using namespace std::chrono_literals;
using testsupport::ui::advanceClock;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::sameColor;

namespace {

// A horizontal scroll view of 200 x 100 at the window's top left over `count` cells of `width`.
View strip(int count, double width, bool targetLayout)
{
    std::vector<View> cells;
    for (int i = 0; i < count; ++i) {
        cells.push_back(View(i % 2 ? Color::gray(0.5) : Color::blue()).frame(width, 100));
    }
    View row = HStack(VerticalAlignment::center, 0, cells);
    if (targetLayout) {
        row = scrollTargetLayout(row);
    }
    return ScrollView(row, AxisSet::onlyHorizontal()).frame(200, 100).id("strip");
}

double dragStripBy(ViewHost& host, double distance)
{
    host.pointerDown({150, 50});
    host.pointerMove({150 - distance / 2, 50});
    host.pointerMove({150 - distance, 50});
    host.pointerUp({150 - distance, 50});
    pumpUntilIdle(host);
    return host.contentOffset("strip")->x;
}

} // namespace

TEST(ScrollBehavior, ClippingOffDrawsTheContentBeyondTheBounds)
{
    for (bool clipped : {true, false}) {
        View scroll = ScrollView(View(Color::red()).frame(100, 300).onTapGesture([] {})).frame(100, 100);
        if (!clipped) {
            scroll = scrollClipDisabled(scroll);
        }
        ViewHost host(VStack({scroll, Spacer()}).frame(300, 300, Alignment::topLeading()), {300, 300});
        pumpUntilIdle(host);
        Bitmap pixels = host.render();
        EXPECT_TRUE(sameColor(pixels.pixel(50, 50), Color::red())) << clipped;
        // Below the scroll view: white while clipped, the content's red without clipping.
        EXPECT_EQ(sameColor(pixels.pixel(50, 200), Color::red()), !clipped) << clipped;
        // What shows there also takes taps there.
        EXPECT_EQ(host.tap({50, 200}), !clipped) << clipped;
    }
}

TEST(ScrollBehavior, ADragEndsOnAPageOrAChildEdgeByTheTargetBehaviour)
{
    struct Case {
        const char* name;
        std::optional<ScrollTargetBehavior> behavior;
        bool targetLayout;
        double cellWidth;
        double drag;
        double settled;
    };
    const std::vector<Case> cases{
        {"free", std::nullopt, false, 200, 90, 90},
        {"paging forward past the middle", ScrollTargetBehavior::paging(), false, 200, 130, 200},
        {"paging back short of the middle", ScrollTargetBehavior::paging(), false, 200, 60, 0},
        {"paging one page at most", ScrollTargetBehavior::paging(), false, 200, 190, 200},
        {"view-aligned on the nearest child", ScrollTargetBehavior::viewAligned(), true, 120, 100, 120},
        {"view-aligned back to the first", ScrollTargetBehavior::viewAligned(), true, 120, 50, 0},
        {"view-aligned without a target layout", ScrollTargetBehavior::viewAligned(), false, 120, 100, 100},
    };
    for (const Case& c : cases) {
        View view = strip(6, c.cellWidth, c.targetLayout);
        if (c.behavior) {
            view = scrollTargetBehavior(view, *c.behavior);
        }
        ViewHost host(VStack({view, Spacer()}).frame(400, 300, Alignment::topLeading()), {400, 300});
        pumpUntilIdle(host);
        EXPECT_EQ(dragStripBy(host, c.drag), c.settled) << c.name;
    }
    // Paging from the second page: one more page forward, never two.
    ViewHost host(scrollTargetBehavior(strip(6, 200, false), ScrollTargetBehavior::paging()), {200, 100});
    pumpUntilIdle(host);
    ASSERT_EQ(dragStripBy(host, 130), 200);
    EXPECT_EQ(dragStripBy(host, 180), 400);
}

TEST(ScrollBehavior, BounceAndNavigationStyleAreRecordedInTheEnvironment)
{
    View view = navigationViewStyle(
        scrollBounceBehavior(Text("a"), ScrollBounceBehavior::basedOnSize, AxisSet::onlyVertical()),
        NavigationViewStyle::doubleColumn);
    const std::string description = view.description();
    EXPECT_NE(description.find("verticalScrollBounceBehavior"), std::string::npos) << description;
    EXPECT_NE(description.find("basedOnSize"), std::string::npos) << description;
    EXPECT_EQ(description.find("horizontalScrollBounceBehavior"), std::string::npos) << description;
    EXPECT_NE(description.find("doubleColumn"), std::string::npos) << description;
    EXPECT_NE(scrollTargetBehavior(Text("a"), ScrollTargetBehavior::viewAligned())
                  .description()
                  .find("viewAligned(automatic)"),
        std::string::npos);
}

TEST(ScrollBehavior, ContentMarginsInsetTheScrolledContent)
{
    struct Case {
        ContentMarginPlacement placement;
        bool inset;
    };
    for (const Case c :
        {Case{ContentMarginPlacement::automatic, true}, Case{ContentMarginPlacement::scrollContent, true},
            Case{ContentMarginPlacement::scrollIndicators, false}}) {
        View scroll = contentMargins(ScrollView(View(Color::red()).frame(80, 300)).frame(100, 100).id("scroll"),
            EdgeInsets{10, 20, 30, 0}, c.placement);
        ViewHost host(VStack({scroll, Spacer()}).frame(300, 300, Alignment::topLeading()), {300, 300});
        pumpUntilIdle(host);
        Bitmap pixels = host.render();
        const auto label = static_cast<int>(c.placement);
        // The margins' corner stays empty; the content starts past them.
        EXPECT_EQ(sameColor(pixels.pixel(10, 5), Color::red()), !c.inset) << label;
        EXPECT_TRUE(sameColor(pixels.pixel(30, 15), Color::red())) << label;
        // The content scrolls to its end and the bottom margin beyond it.
        host.setContentOffset("scroll", {0, 1000});
        pumpUntilIdle(host);
        EXPECT_EQ(host.contentOffset("scroll")->y, c.inset ? 240 : 200) << label;
    }
}

TEST(ScrollBehavior, APullPastAnEdgeSpringsBackWhereTheContentBounces)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    struct Case {
        const char* name;
        std::optional<ScrollBounceBehavior> behavior;
        double contentHeight;
        double drag; // finger travel down (positive) or up
        bool bounces;
        double probe; // a height in the scroll view that the pull uncovers
    };
    const std::vector<Case> cases{
        {"longer content, at the top", std::nullopt, 300, 80, true, 15},
        {"longer content, past the end", std::nullopt, 300, -300, true, 85},
        {"shorter content, based on size", ScrollBounceBehavior::basedOnSize, 100, 80, false, 15},
        {"shorter content, automatic", std::nullopt, 100, 80, false, 15},
        {"shorter content, always", ScrollBounceBehavior::always, 100, 80, true, 15},
    };
    for (const Case& c : cases) {
        View scroll
            = ScrollView(View(Color::red()).frame(100, c.contentHeight).id("content")).frame(100, 100).id("scroll");
        if (c.behavior) {
            scroll = scrollBounceBehavior(scroll, *c.behavior, AxisSet::onlyVertical());
        }
        ViewHost host(VStack({scroll, Spacer()}).frame(300, 300, Alignment::topLeading()), {300, 300});
        pumpUntilIdle(host);
        const double restingTop = host.frame("content")->minY();
        const Point start{50, c.drag > 0 ? 10.0 : 90.0};
        host.pointerDown(start);
        host.pointerMove({50, start.y + c.drag / 2});
        host.pointerMove({50, start.y + c.drag});
        pumpUntilIdle(host);
        const double pulledTop = host.frame("content")->minY();
        const double atEdge = c.drag > 0 ? restingTop : restingTop - std::max(0.0, c.contentHeight - 100);
        // Pulled on, but less than the finger went; the offset itself stays within the edges.
        if (c.bounces) {
            EXPECT_GT(std::abs(pulledTop - atEdge), 10) << c.name;
            EXPECT_LT(std::abs(pulledTop - atEdge), std::abs(c.drag) / 2) << c.name;
        } else {
            EXPECT_EQ(pulledTop, atEdge) << c.name;
        }
        EXPECT_GE(host.contentOffset("scroll")->y, 0) << c.name;
        EXPECT_LE(host.contentOffset("scroll")->y, std::max(0.0, c.contentHeight - 100)) << c.name;
        // The pull shows in the drawing: what it uncovers is the white behind the content.
        EXPECT_EQ(sameColor(host.render().pixel(50, static_cast<int>(c.probe)), Color::red()), !c.bounces) << c.name;

        host.pointerUp({50, start.y + c.drag});
        pumpUntilIdle(host);
        advanceClock(host, 60ms);
        const double springing = host.frame("content")->minY();
        if (c.bounces) {
            EXPECT_GT(std::abs(springing - atEdge), 0.5) << c.name;
            EXPECT_LT(std::abs(springing - atEdge), std::abs(pulledTop - atEdge)) << c.name;
        }
        advanceClock(host, 2s);
        EXPECT_EQ(host.frame("content")->minY(), atEdge) << c.name;
        EXPECT_TRUE(sameColor(host.render().pixel(50, static_cast<int>(c.probe)), Color::red())) << c.name;
    }
}

TEST(ScrollBehavior, IndicatorsShowWhileScrollingAndFadeUnlessHiddenOrAlwaysShown)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    struct Case {
        const char* name;
        std::optional<ScrollIndicatorVisibility> visibility;
        bool showsIndicators;
        bool atRest;
        bool scrolling;
        bool later;
    };
    const std::vector<Case> cases{
        {"automatic", std::nullopt, true, false, true, false},
        {"always", ScrollIndicatorVisibility::visible, true, true, true, true},
        {"hidden", ScrollIndicatorVisibility::hidden, true, false, false, false},
        {"made without indicators", ScrollIndicatorVisibility::visible, false, false, false, false},
    };
    for (const Case& c : cases) {
        View scroll = ScrollView(View(Color::white()).frame(100, 600), AxisSet::onlyVertical(), c.showsIndicators)
                          .frame(100, 200)
                          .id("scroll");
        if (c.visibility) {
            scroll = scrollIndicators(scroll, *c.visibility);
        }
        ViewHost host(VStack({scroll, Spacer()}).frame(300, 300, Alignment::topLeading()), {300, 300});
        pumpUntilIdle(host);
        // A thin bar near the trailing edge, a third of the height long (as much as shows), at
        // the place that matches the offset.
        const auto bar = [&host] {
            Bitmap pixels = host.render();
            return pixels.pixel(96, 60);
        };
        const auto shown = [&] { return !sameColor(bar(), Color::white()); };
        EXPECT_EQ(shown(), c.atRest) << c.name;
        ASSERT_TRUE(host.scroll({50, 50}, 0, 100));
        pumpUntilIdle(host);
        const Color full = bar();
        EXPECT_EQ(!sameColor(full, Color::white()), c.scrolling) << c.name;
        // Beside the bar and beyond its end nothing is drawn.
        Bitmap pixels = host.render();
        EXPECT_TRUE(sameColor(pixels.pixel(90, 60), Color::white())) << c.name;
        EXPECT_TRUE(sameColor(pixels.pixel(96, 20), Color::white())) << c.name;
        EXPECT_TRUE(sameColor(pixels.pixel(96, 190), Color::white())) << c.name;
        advanceClock(host, 500ms);
        EXPECT_TRUE(sameColor(bar(), full)) << c.name;
        if (!c.visibility) {
            // Fading: lighter, not yet gone.
            advanceClock(host, 450ms);
            const Color fading = bar();
            EXPECT_GT(fading.r, full.r + 0.05) << c.name;
            EXPECT_FALSE(sameColor(fading, Color::white())) << c.name;
        }
        advanceClock(host, 2s);
        EXPECT_EQ(shown(), c.later) << c.name;
        EXPECT_FALSE(host.isAnimating()) << c.name;
    }
}
