// Scrolling to views by id, reading content offsets, and what the environment says about
// appearance: colour schemes and the reader's text size.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/CustomLayout.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/ProposedSize.h"
#include "platform/ui/runtime/ScrollViewReader.h"
#include "platform/ui/runtime/Transaction.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using namespace std::chrono_literals;
using testsupport::ui::advanceClock;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::sameColor;

namespace {

// A list of `count` rows of 44 points in a scroll view of 400 x 300 at (0, 50), with the proxy
// handed out; lazy or eager.
View list(int count, bool lazy, std::optional<ScrollViewProxy>& proxy, std::vector<Point>* offsets = nullptr)
{
    std::vector<int> rows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        rows[static_cast<std::size_t>(i)] = i;
    }
    ForEach items(
        rows, [](int i) { return i; },
        [](int i) {
            return View(i % 2 ? Color::gray(0.9) : Color::white()).frame(400, 44).overlay(Text(std::to_string(i)));
        });
    View stack = lazy ? View(LazyVStack(HorizontalAlignment::center, 0, {}, {items}))
                      : View(VStack(HorizontalAlignment::center, 0, {items}));
    return VStack(HorizontalAlignment::center, 0,
        {View(Color::black()).frame(400, 50), ScrollViewReader([&proxy, stack, offsets](const ScrollViewProxy& p) {
             proxy = p;
             View scroll = ScrollView(stack).frame(400, 300).id("scroll");
             if (offsets) {
                 scroll = scroll.onScrollOffsetChange([offsets](Point o) { offsets->push_back(o); });
             }
             return scroll;
         })})
        .frame(400, 350, Alignment::top());
}

} // namespace

TEST(Scrolling, AProxyScrollsARowToItsAnchor)
{
    for (bool lazy : {false, true}) {
        std::optional<ScrollViewProxy> proxy;
        ViewHost host(list(100, lazy, proxy), {400, 350});
        proxy->scrollTo(80, UnitPoint::top());
        EXPECT_TRUE(host.needsUpdate());
        pumpUntilIdle(host);
        ASSERT_TRUE(host.frame(80)) << lazy;
        EXPECT_EQ(host.frame(80)->minY(), 50) << lazy;
        EXPECT_EQ(host.contentOffset("scroll")->y, 80 * 44) << lazy;

        proxy->scrollTo(10, UnitPoint::center());
        pumpUntilIdle(host);
        EXPECT_EQ(host.frame(10)->midY(), 50 + 150) << lazy;
        // Without an anchor, just far enough: row 20 ends at the bottom of the view.
        proxy->scrollTo(20);
        pumpUntilIdle(host);
        EXPECT_EQ(host.frame(20)->maxY(), 350) << lazy;
        // Near the end the content stops at its edge; an unknown id does nothing.
        proxy->scrollTo(99, UnitPoint::top());
        pumpUntilIdle(host);
        EXPECT_EQ(host.frame(99)->maxY(), 350) << lazy;
        proxy->scrollTo("nothing", UnitPoint::top());
        pumpUntilIdle(host);
        EXPECT_EQ(host.frame(99)->maxY(), 350) << lazy;
    }
}

TEST(Scrolling, AnAnimatedScrollGlidesAndOffsetsAreHeard)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    std::optional<ScrollViewProxy> proxy;
    std::vector<Point> offsets;
    ViewHost host(list(100, true, proxy, &offsets), {400, 350});
    EXPECT_EQ(offsets, std::vector<Point>{Point{}});
    withAnimation(Animation::linear(1), [&] { proxy->scrollTo(50, UnitPoint::top()); });
    pumpUntilIdle(host);
    EXPECT_EQ(host.contentOffset("scroll")->y, 0);
    advanceClock(host, 500ms);
    EXPECT_NEAR(host.contentOffset("scroll")->y, 25 * 44, 1);
    advanceClock(host, 600ms);
    EXPECT_EQ(host.contentOffset("scroll")->y, 50 * 44);
    EXPECT_EQ(host.frame(50)->minY(), 50);
    EXPECT_FALSE(host.isAnimating());
    ASSERT_GE(offsets.size(), 3u);
    EXPECT_EQ(offsets.back(), (Point{0, 50 * 44}));

    host.scroll({200, 200}, 0, -100);
    EXPECT_EQ(offsets.back(), (Point{0, 50 * 44 - 100}));
}

TEST(Scrolling, ColourSchemesPickTheVariantOfAdaptiveColours)
{
    Color pair = Color::adaptive(Color::red(), Color::blue());
    ViewHost light(View(pair).frame(50, 50), {50, 50});
    EXPECT_TRUE(sameColor(light.render().pixel(25, 25), Color::red()));
    ViewHost dark(View(pair).frame(50, 50).environment<ColorSchemeKey>(ColorScheme::dark), {50, 50});
    EXPECT_TRUE(sameColor(dark.render().pixel(25, 25), Color::blue()));

    // A view deep inside can ask the whole window to be dark: text turns white there too.
    ViewHost window(VStack({View(pair).frame(50, 50), Text("Hi").preferredColorScheme(ColorScheme::dark)}), {100, 100});
    pumpUntilIdle(window);
    std::string list = window.displayList().description();
    EXPECT_NE(list.find("fill (25, 11, 50, 50) " + Color::blue().description()), std::string::npos) << list;
    EXPECT_NE(list.find("text"), std::string::npos);
    EXPECT_NE(list.find("#ffffff"), std::string::npos) << list;
}

TEST(Scrolling, TextFollowsTheReadersSizeWithinItsLimits)
{
    auto height = [](View text, ContentSizeCategory category) {
        ViewHost host(text.id("t").environment<SizeCategoryKey>(category), {600, 400});
        return host.frame("t")->height();
    };
    View body = Text("Reading").font(Font::body());
    double large = height(body, ContentSizeCategory::large);
    EXPECT_GT(height(body, ContentSizeCategory::accessibilityExtraExtraExtraLarge), large * 2.5);
    EXPECT_LT(height(body, ContentSizeCategory::extraSmall), large);
    // A fixed size does not follow; a limit keeps the size within its range.
    View fixed = Text("Reading").font(Font::system(17));
    EXPECT_EQ(height(fixed, ContentSizeCategory::accessibilityLarge), large);
    EXPECT_EQ(height(body.dynamicTypeSize(ContentSizeCategory::extraSmall, ContentSizeCategory::large),
                  ContentSizeCategory::accessibilityLarge),
        large);
    EXPECT_EQ(height(body.dynamicTypeSize(ContentSizeCategory::extraLarge, ContentSizeCategory::accessibilityMedium),
                  ContentSizeCategory::small),
        height(body, ContentSizeCategory::extraLarge));
    EXPECT_EQ(height(body.dynamicTypeSize(ContentSizeCategory::large), ContentSizeCategory::extraSmall), large);
}

TEST(Scrolling, AGeometryReaderIsBuiltAgainWhenOnlyItsPlaceInTheWindowMoves)
{
    // Views that watch where they are on screen rely on this: scrolling changes neither the size
    // nor the space offered, only the global frame.
    std::vector<Rect> seen;
    View probe = GeometryReader([&seen](const GeometryProxy& proxy) {
        seen.push_back(proxy.globalFrame);
        return View(Color::clear());
    });
    View content = VStack(HorizontalAlignment::center, 0,
        {View(Color::white()).frame(400, 500), View(Color::gray(0.5)).frame(400, 40).overlay(probe),
            View(Color::white()).frame(400, 500)});
    ViewHost host(ScrollView(content).frame(400, 300).id("scroll"), {400, 300});
    pumpUntilIdle(host);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (Rect{0, 500, 400, 40}));

    host.scroll({200, 150}, 0, 300);
    pumpUntilIdle(host);
    EXPECT_EQ(seen.back(), (Rect{0, 200, 400, 40}));
}

namespace {

// Its one subview goes right by a tenth of how far down the window its bounds start, in whole
// steps of 100 points: a place that does not move along with the bounds.
class SteppedLayout final : public Layout {
public:
    Size sizeThatFits(const ProposedSize&, const LayoutSubviews& subviews) const override
    {
        return subviews.empty() ? Size{} : subviews[0].sizeThatFits({});
    }
    void placeSubviews(const Rect& bounds, const ProposedSize&, const LayoutSubviews& subviews) const override
    {
        if (!subviews.empty()) {
            subviews[0].place({bounds.minX() + std::floor(bounds.minY() / 100) * 10, bounds.minY()}, {});
        }
    }
    std::string description() const override { return "Stepped"; }
};

} // namespace

// Scrolling moves what is in the scroll view without placing it again; every frame must be where
// placing the whole window afresh puts it, custom layouts included.
TEST(Scrolling, ScrolledContentIsWherePlacingItAfreshPutsIt)
{
    std::vector<View> rows;
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i) {
        const std::string row = "row" + std::to_string(i);
        View card = View(Color::gray(0.8)).frame(120, 30).overlay(Text("Card " + std::to_string(i)).id(row + ".text"));
        rows.push_back(HStack(VerticalAlignment::center, 8,
            {card.id(row + ".card"), View(Color::red()).frame(20, 20).offset(3.5, -2.25).id(row + ".offset"),
                CustomLayout(
                    std::make_shared<SteppedLayout>(), {View(Color::blue()).frame(10, 10).id(row + ".stepped")})})
                           .padding(6.5)
                           .id(row));
        for (const char* part : {"", ".text", ".card", ".offset", ".stepped"}) {
            ids.push_back(row + part);
        }
    }
    // The last rows in a group, which the stack takes as rows of its own without placing it.
    std::vector<View> grouped(rows.begin() + 8, rows.end());
    rows.erase(rows.begin() + 8, rows.end());
    rows.push_back(Group(grouped));
    ViewHost host(ScrollView(VStack(HorizontalAlignment::leading, 4, rows)).frame(300, 200).id("scroll"), {300, 200});
    pumpUntilIdle(host);
    auto frames = [&] {
        std::vector<Rect> out;
        for (const auto& id : ids) {
            out.push_back(host.frame(id).value_or(Rect{-1, -1, -1, -1}));
        }
        return out;
    };
    for (Point offset : {Point{0, 37.25}, Point{0, 160}, Point{0, 91.5}, Point{0, 0}, Point{0, 230}}) {
        ASSERT_TRUE(host.setContentOffset("scroll", offset));
        pumpUntilIdle(host);
        const auto scrolled = frames();
        // Another window size places everything again; back at this one it is placed afresh.
        host.setSize({310, 200});
        pumpUntilIdle(host);
        host.setSize({300, 200});
        pumpUntilIdle(host);
        ASSERT_EQ(host.contentOffset("scroll"), offset);
        const auto placed = frames();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            EXPECT_NEAR(scrolled[i].minX(), placed[i].minX(), 1e-9) << ids[i] << " at " << offset.y;
            EXPECT_NEAR(scrolled[i].minY(), placed[i].minY(), 1e-9) << ids[i] << " at " << offset.y;
            EXPECT_EQ(scrolled[i].size, placed[i].size) << ids[i] << " at " << offset.y;
        }
    }
}

// Scroll views without ids are found in the order a walk meets them, outer before inner, and
// scrolled through their handles.
TEST(Scrolling, ScrollViewsAreListedInPreOrderAndScrolledByHandle)
{
    View inner
        = ScrollView(VStack(HorizontalAlignment::center, 0, {View(Color::red()).frame(100, 400)})).frame(100, 100);
    View outer = ScrollView(VStack(HorizontalAlignment::center, 0, {inner, View(Color::blue()).frame(200, 500)}))
                     .frame(200, 200);
    View side = ScrollView(View(Color::green()).frame(100, 150)).frame(100, 100);
    ViewHost host(
        HStack(VerticalAlignment::top, 0, {outer, side}).frame(300, 200, Alignment::topLeading()), {300, 200});
    pumpUntilIdle(host);

    const auto views = host.scrollViews();
    ASSERT_EQ(views.size(), 3U);
    EXPECT_EQ(views[0].frame, Rect(0, 0, 200, 200));
    EXPECT_EQ(views[0].contentSize, (Size{200, 600}));
    EXPECT_EQ(views[1].frame, Rect(50, 0, 100, 100));
    EXPECT_EQ(views[1].contentSize, (Size{100, 400}));
    EXPECT_EQ(views[2].frame, Rect(200, 0, 100, 100));
    EXPECT_EQ(views[2].contentSize, (Size{100, 150}));

    // Kept within the content: 150 - 100 at most.
    EXPECT_TRUE(host.setContentOffset(views[2].handle, {0, 500}));
    pumpUntilIdle(host);
    EXPECT_EQ(host.scrollView(views[2].handle)->contentOffset, (Point{0, 50}));
    EXPECT_FALSE(host.setContentOffset(views[2].handle, {0, 50}));
    EXPECT_EQ(host.scrollViews()[0].contentOffset, (Point{0, 0}));

    // A handle of a view that went names nothing.
    host.setRoot(View(Color::white()));
    pumpUntilIdle(host);
    EXPECT_TRUE(host.scrollViews().empty());
    EXPECT_FALSE(host.scrollView(views[0].handle).has_value());
    EXPECT_FALSE(host.setContentOffset(views[0].handle, {0, 10}));
    EXPECT_FALSE(host.setContentOffset(ScrollViewHandle(), {0, 10}));
}
