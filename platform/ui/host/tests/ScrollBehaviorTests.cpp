// What scroll views pick up from their environment: clipping, and where a drag lets them settle.
#include <gtest/gtest.h>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/NavigationViewStyle.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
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
