// Content moving by itself between a person's events, frame by frame: a wheel notch's glide, the
// coasting after a flick, and what it yields to.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/ScrollViewReader.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using namespace std::chrono_literals;
using testsupport::ui::advanceClock;
using testsupport::ui::pumpUntilIdle;

namespace {

// 100 rows of 44 points in a vertical scroll view filling a 400 x 300 window (at most 4,100
// points scrolled), with the proxy handed out.
View motionList(std::optional<ScrollViewProxy>* proxy = nullptr)
{
    std::vector<int> rows(100);
    for (int i = 0; i < 100; ++i) {
        rows[static_cast<std::size_t>(i)] = i;
    }
    ForEach items(
        rows, [](int i) { return i; },
        [](int i) { return View(i % 2 ? Color::gray(0.9) : Color::white()).frame(400, 44); });
    return ScrollViewReader([proxy, items](const ScrollViewProxy& p) {
        if (proxy) {
            *proxy = p;
        }
        return View(ScrollView(VStack(HorizontalAlignment::center, 0, {items})).frame(400, 300).id("scroll"));
    });
}

// A frame at the display's rate is at most this far apart.
constexpr auto frameStep = 17ms;

// The offsets shown over `frames` frames.
std::vector<double> offsetsOverFrames(ViewHost& host, int frames)
{
    std::vector<double> offsets;
    for (int i = 0; i < frames; ++i) {
        advanceClock(host, frameStep);
        offsets.push_back(host.contentOffset("scroll")->y);
    }
    return offsets;
}

std::size_t distinctValues(const std::vector<double>& values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return static_cast<std::size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

} // namespace

TEST(ScrollMotion, AWheelNotchGlidesItsStepOverSeveralFramesAndStops)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    ViewHost host(motionList(), {400, 300});
    ASSERT_TRUE(pumpUntilIdle(host));
    ASSERT_TRUE(host.wheel({200, 150}, 0, 1));
    // Nothing jumps: the content moves on the frames that follow.
    EXPECT_EQ(host.contentOffset("scroll")->y, 0);
    const std::vector<double> offsets = offsetsOverFrames(host, 20);
    EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
    EXPECT_GE(distinctValues(offsets), 10u);
    // Fast at first, slowing into the end.
    EXPECT_GT(offsets[1] - offsets[0], offsets[9] - offsets[8]);
    // A notch goes the two-thirds power of the view's height.
    EXPECT_DOUBLE_EQ(offsets.back(), std::pow(300.0, 2.0 / 3.0));
    EXPECT_EQ(offsets[14], offsets.back());
    advanceClock(host, 2s);
    EXPECT_FALSE(host.isAnimating());

    // Back up: the same glide the other way, to where it started.
    ASSERT_TRUE(host.wheel({200, 150}, 0, -1));
    EXPECT_EQ(offsetsOverFrames(host, 20).back(), 0);
    // At the top there is nowhere to go.
    EXPECT_FALSE(host.wheel({200, 150}, 0, -1));
}

TEST(ScrollMotion, ANotchWhileGlidingTurnsTheGlideOnWithoutAStop)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    ViewHost host(motionList(), {400, 300});
    ASSERT_TRUE(pumpUntilIdle(host));
    const double step = std::pow(300.0, 2.0 / 3.0);
    ASSERT_TRUE(host.wheel({200, 150}, 0, 1));
    std::vector<double> offsets = offsetsOverFrames(host, 6);
    ASSERT_LT(offsets.back(), step);
    ASSERT_TRUE(host.wheel({200, 150}, 0, 1));
    for (double offset : offsetsOverFrames(host, 20)) {
        offsets.push_back(offset);
    }
    // Every frame until the end moves it further; the second notch adds its whole step.
    for (std::size_t i = 1; i < 15; ++i) {
        EXPECT_GT(offsets[i], offsets[i - 1]) << i;
    }
    EXPECT_DOUBLE_EQ(offsets.back(), 2 * step);
}

TEST(ScrollMotion, AFlickedDragCoastsOnSlowingDownAndRestsWithinTheEdges)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    ViewHost host(motionList(), {400, 300});
    ASSERT_TRUE(pumpUntilIdle(host));
    // Up by 20 points every 10 ms, let go while still moving: 2,000 points a second, by the
    // events' stamps.
    double stamp = 100;
    const auto flick = [&](double startY, double direction) {
        host.pointerDown({200, startY});
        for (int i = 1; i <= 6; ++i) {
            advanceClock(host, 10ms);
            host.pointerMove({200, startY - direction * 20 * i}, stamp += 0.01);
        }
        host.pointerUp({200, startY - direction * 120}, stamp);
    };
    flick(250, 1);
    EXPECT_EQ(host.contentOffset("scroll")->y, 120);
    std::vector<double> offsets = offsetsOverFrames(host, 180);
    EXPECT_GT(offsets[0], 120);
    EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
    EXPECT_GT(offsets[1] - offsets[0], offsets[30] - offsets[29]);
    // It runs on about a quarter of its speed's points a second and comes to rest.
    EXPECT_NEAR(offsets.back(), 120 + 500, 5);
    advanceClock(host, 2s);
    EXPECT_FALSE(host.isAnimating());
    const double rested = host.contentOffset("scroll")->y;

    // Let go after the pointer rested, or without the events' stamps: no coasting.
    for (bool stamped : {true, false}) {
        const double before = host.contentOffset("scroll")->y;
        host.pointerDown({200, 250});
        host.pointerMove({200, 230}, stamped ? std::optional<double>(stamp += 0.01) : std::nullopt);
        host.pointerMove({200, 210}, stamped ? std::optional<double>(stamp += 0.01) : std::nullopt);
        host.pointerUp({200, 210}, stamped ? std::optional<double>(stamp += 0.2) : std::nullopt);
        advanceClock(host, 100ms);
        EXPECT_EQ(host.contentOffset("scroll")->y, before + 40) << stamped;
    }
    EXPECT_EQ(host.contentOffset("scroll")->y, rested + 80);

    // Flicked towards the top from close to it: the content runs past the edge a little, springs
    // back and rests on it.
    ASSERT_TRUE(host.setContentOffset("scroll", {0, 100}));
    flick(50, -1);
    double farthest = 0;
    for (int i = 0; i < 60; ++i) {
        advanceClock(host, frameStep);
        EXPECT_EQ(host.contentOffset("scroll")->y, 0);
        farthest = std::max(farthest, host.frame(0)->minY());
    }
    EXPECT_GT(farthest, 10);
    EXPECT_LT(farthest, 100);
    EXPECT_EQ(host.frame(0)->minY(), 0);

    // A tap catches it past the edge: it springs back from there.
    ASSERT_TRUE(host.setContentOffset("scroll", {0, 100}));
    flick(50, -1);
    offsetsOverFrames(host, 3);
    ASSERT_GT(host.frame(0)->minY(), 5);
    host.tap({200, 150});
    offsetsOverFrames(host, 60);
    EXPECT_EQ(host.frame(0)->minY(), 0);
}

TEST(ScrollMotion, FingersLeavingATouchpadLetTheContentCoastOn)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    ViewHost host(motionList(), {400, 300});
    ASSERT_TRUE(pumpUntilIdle(host));
    // Touchpad deltas are followed at once.
    ASSERT_TRUE(host.scroll({200, 150}, 0, 30));
    EXPECT_EQ(host.contentOffset("scroll")->y, 30);
    ASSERT_TRUE(host.fling({200, 150}, 0, 1000));
    const std::vector<double> offsets = offsetsOverFrames(host, 150);
    EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
    EXPECT_NEAR(offsets.back(), 30 + 250, 3);
    // Too slow to coast.
    EXPECT_FALSE(host.fling({200, 150}, 0, 20));
}

TEST(ScrollMotion, NotchesOnAPagingViewSettleExactlyOnAPage)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    struct Case {
        double start;
        int notches;
        double settled;
    };
    // A notch of a 200-point view is 34.2 points: three go past the middle of a page.
    for (const Case& c : {Case{0, 1, 0}, Case{0, 3, 200}, Case{200, -1, 200}, Case{200, -3, 0}}) {
        std::vector<View> cells;
        for (int i = 0; i < 5; ++i) {
            cells.push_back(View(i % 2 ? Color::gray(0.5) : Color::blue()).frame(200, 100));
        }
        ViewHost host(
            scrollTargetBehavior(ScrollView(HStack(VerticalAlignment::center, 0, cells), AxisSet::onlyHorizontal())
                                     .frame(200, 100)
                                     .id("strip"),
                ScrollTargetBehavior::paging()),
            {200, 100});
        ASSERT_TRUE(pumpUntilIdle(host));
        host.setContentOffset("strip", {c.start, 0});
        for (int i = 0; i < std::abs(c.notches); ++i) {
            ASSERT_TRUE(host.wheel({100, 50}, c.notches > 0 ? 1 : -1, 0)) << c.notches;
            advanceClock(host, 30ms);
        }
        std::vector<double> offsets;
        for (int i = 0; i < 40; ++i) {
            advanceClock(host, frameStep);
            offsets.push_back(host.contentOffset("strip")->x);
        }
        // It glides there too.
        EXPECT_GE(distinctValues(offsets), 5u) << c.start << " " << c.notches;
        EXPECT_EQ(offsets.back(), c.settled) << c.start << " " << c.notches;
    }
}

TEST(ScrollMotion, AScrollToAViewTakesOverFromAGlide)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    std::optional<ScrollViewProxy> proxy;
    ViewHost host(motionList(&proxy), {400, 300});
    ASSERT_TRUE(pumpUntilIdle(host));
    ASSERT_TRUE(host.wheel({200, 150}, 0, 3));
    offsetsOverFrames(host, 3);
    proxy->scrollTo(50, UnitPoint::top());
    ASSERT_TRUE(pumpUntilIdle(host));
    for (double offset : offsetsOverFrames(host, 20)) {
        EXPECT_EQ(offset, 50 * 44);
    }
    EXPECT_EQ(host.frame(50)->minY(), 0);
}
