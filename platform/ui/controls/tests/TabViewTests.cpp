// Tab and paged containers on the real runtime: taps and drags at points, the selection read back
// from bindings, frames and what is on show.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/controls/TabView.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using namespace std::chrono_literals;
using testsupport::ui::advanceClock;
using testsupport::ui::bodyView;
using testsupport::ui::centerOf;
using testsupport::ui::pumpUntilIdle;

namespace {

// A page that counts its taps in its own state and shows the count in its id.
View countingPage(const std::string& name)
{
    return bodyView([name](BodyContext& context) {
        auto taps = context.state<int>(0);
        return View(Color::gray(0.5)).id(name + "-" + std::to_string(*taps)).onTapGesture([taps] {
            taps.set(*taps + 1);
        });
    });
}

} // namespace

TEST(TabView, AnItemShowsItsPageAndItsOwnGesturesRunToo)
{
    auto itemTaps = std::make_shared<std::vector<int>>();
    std::vector<TabPage> tabs;
    for (int i = 0; i < 3; ++i) {
        tabs.push_back({countingPage("page" + std::to_string(i)),
            Text("Tab " + std::to_string(i)).id("item" + std::to_string(i)).simultaneousTapGesture([itemTaps, i] {
                itemTaps->push_back(i);
            })});
    }
    ViewHost host(TabView(tabs), {300, 400});
    ASSERT_TRUE(pumpUntilIdle(host));
    ASSERT_TRUE(host.frame("page0-0"));
    EXPECT_FALSE(host.frame("page1-0"));
    // The bar lies below the page, its items side by side.
    EXPECT_GT(host.frame("item0")->minY(), host.frame("page0-0")->maxY());
    EXPECT_LT(host.frame("item0")->maxX(), host.frame("item1")->minX());

    ASSERT_TRUE(host.tap(centerOf(*host.frame("page0-0"))));
    ASSERT_TRUE(pumpUntilIdle(host));
    ASSERT_TRUE(host.frame("page0-1"));

    ASSERT_TRUE(host.tap(centerOf(*host.frame("item2"))));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_TRUE(host.frame("page2-0"));
    EXPECT_FALSE(host.frame("page0-1"));
    EXPECT_EQ(*itemTaps, std::vector<int>{2});

    // A page chosen again starts afresh.
    ASSERT_TRUE(host.tap(centerOf(*host.frame("item0"))));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_TRUE(host.frame("page0-0"));
    EXPECT_EQ(*itemTaps, (std::vector<int>{2, 0}));
}

TEST(TabView, WithoutTabsItIsEmpty)
{
    ViewHost host(TabView({}), {300, 400});
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_TRUE(host.frames().empty());
    EXPECT_EQ(host.description().find("Divider"), std::string::npos) << host.description();
}

namespace {

View pagedView(State<int> page, int count)
{
    std::vector<View> pages;
    for (int i = 0; i < count; ++i) {
        pages.push_back(View(Color::gray(0.2 * i)).id("page" + std::to_string(i)));
    }
    return PagedView(page.binding(), pages).frame(200, 100).id("pages");
}

void drag(ViewHost& host, double distance)
{
    host.pointerDown({150, 50});
    host.pointerMove({150 - distance / 2, 50});
    host.pointerMove({150 - distance, 50});
    host.pointerUp({150 - distance, 50});
}

} // namespace

TEST(PagedView, ADragMovesOnePageAndWritesTheIndex)
{
    auto seen = std::make_shared<int>(-1);
    ViewHost host(bodyView([seen](BodyContext& context) {
        auto page = context.state<int>(0);
        *seen = *page;
        return pagedView(page, 3);
    }),
        {200, 100});
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(*seen, 0);
    EXPECT_EQ(host.frame("page0")->minX(), 0);

    // Each drag past the middle goes one page on, however far it reaches.
    drag(host, 130);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(*seen, 1);
    drag(host, 190);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(*seen, 2);
    EXPECT_EQ(host.frame("page2")->minX(), 0);
    // Short of the middle it comes back.
    drag(host, -60);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(*seen, 2);
    EXPECT_EQ(host.frame("page2")->minX(), 0);
}

TEST(PagedView, TheWheelStopsOnAPageOnceItRests)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    auto seen = std::make_shared<int>(-1);
    ViewHost host(bodyView([seen](BodyContext& context) {
        auto page = context.state<int>(0);
        *seen = *page;
        return pagedView(page, 3);
    }),
        {200, 100});
    ASSERT_TRUE(pumpUntilIdle(host));
    struct Turn {
        std::vector<double> steps; // wheel events 100 ms apart
        double between; // where page 0 stands while the wheel turns
        int page; // where it rests
    };
    // Short of the middle it comes back; past it, on to the next page, also after several events.
    for (const Turn& turn : {Turn{{60}, -60, 0}, Turn{{70, 70}, -140, 1}, Turn{{-40, -40}, -120, 1}}) {
        for (double step : turn.steps) {
            EXPECT_TRUE(host.scroll({100, 50}, step, 0));
            advanceClock(host, 100ms);
        }
        // Still turning: where the wheel left it.
        EXPECT_EQ(host.frame("page0")->minX(), turn.between);
        advanceClock(host, 300ms);
        EXPECT_EQ(host.frame("page0")->minX(), -200.0 * turn.page) << turn.between;
        EXPECT_EQ(*seen, turn.page) << turn.between;
    }
}

TEST(PagedView, AnIndexFromElsewhereBringsItsPageIntoView)
{
    auto current = std::make_shared<std::optional<State<int>>>();
    ViewHost host(bodyView([current](BodyContext& context) {
        auto page = context.state<int>(2);
        *current = page;
        return pagedView(page, 4);
    }),
        {200, 100});
    ASSERT_TRUE(pumpUntilIdle(host));
    // It starts on the page the index names, and keeps the index.
    EXPECT_EQ(host.frame("page2")->minX(), 0);
    EXPECT_EQ((*current)->get(), 2);

    (*current)->set(0);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(host.frame("page0")->minX(), 0);
    EXPECT_EQ((*current)->get(), 0);
    // Beyond the last page: the last page shows.
    (*current)->set(9);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(host.frame("page3")->minX(), 0);
    drag(host, -130);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ((*current)->get(), 2);
}

TEST(TabView, ABoundSelectionChoosesThePageTakesTheTapsAndTheBarCanLieOnTop)
{
    auto selected = std::make_shared<std::optional<State<int>>>();
    ViewHost host(bodyView([selected](BodyContext& context) {
        selected->emplace(context.state<int>(1));
        return View(TabView((*selected)->binding(),
            {{View(Color::gray(0.2)).id("first"), Text("One").id("item0")},
                {View(Color::gray(0.4)).id("second"), Text("Two").id("item1")}},
            TabView::BarEdge::top));
    }),
        {300, 400});
    ASSERT_TRUE(pumpUntilIdle(host));
    ASSERT_TRUE(host.frame("second")) << "the binding's tab shows first";
    EXPECT_FALSE(host.frame("first"));
    EXPECT_LT(host.frame("item0")->maxY(), host.frame("second")->minY()) << "the bar lies above the page";

    ASSERT_TRUE(host.tap(centerOf(*host.frame("item0"))));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(***selected, 0);
    EXPECT_TRUE(host.frame("first"));

    (*selected)->set(7); // past the end: the nearest tab
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_TRUE(host.frame("second"));
}
