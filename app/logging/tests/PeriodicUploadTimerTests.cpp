// The log managers' upload timer on the real main loop and the system clock: when it fires first
// (its share of the interval), how far apart it fires after that, and that a restart or a cancel
// leaves no earlier schedule behind.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/logging/PeriodicUploadTimer.h"
#include "testsupport/MainLoop.h"

using vitrane::app::PeriodicUploadTimer;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Fires of one timer, in seconds from its start.
struct Fires {
    Clock::time_point start = Clock::now();
    std::vector<double> at;
    std::function<void()> handler()
    {
        return [this] { at.push_back(secondsSince(start)); };
    }
};

// A loaded machine runs a fire late, never early.
constexpr double lateness = 0.25;

} // namespace

TEST(PeriodicUploadTimer, FiresFirstAtItsShareOfTheIntervalThenEveryInterval)
{
    struct Case {
        double share;
        double firstDelay;
    };
    constexpr double interval = 0.4;
    for (const auto& c : {Case{0.25, 0.1}, Case{0.0, 0.0}, Case{1.0, 0.4}, Case{1.7, 0.4}, Case{-1.0, 0.0}}) {
        PeriodicUploadTimer timer;
        Fires fires;
        timer.start(interval, c.share, fires.handler());
        EXPECT_TRUE(timer.isRunning());
        EXPECT_DOUBLE_EQ(timer.firstDelay(), c.firstDelay) << c.share;
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return fires.at.size() >= 3; }, 10s)) << c.share;
        timer.cancel();
        EXPECT_GE(fires.at[0], c.firstDelay - 0.005) << c.share;
        EXPECT_LT(fires.at[0], c.firstDelay + lateness) << c.share;
        // The period runs from the first fire's deadline, so a late fire does not shift the next.
        EXPECT_GE(fires.at[2], c.firstDelay + 2 * interval - 0.005) << c.share;
        EXPECT_LT(fires.at[2], c.firstDelay + 2 * interval + lateness) << c.share;
        EXPECT_GE(fires.at[2] - fires.at[1], interval - lateness) << c.share;
    }
}

TEST(PeriodicUploadTimer, ARestartReplacesTheScheduleAndACancelStopsIt)
{
    PeriodicUploadTimer timer;
    Fires first;
    Fires second;
    timer.start(0.05, 0, first.handler());
    timer.start(0.3, 1, second.handler());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !second.at.empty(); }, 10s));
    EXPECT_TRUE(first.at.empty());
    EXPECT_GE(second.at[0], 0.3 - 0.005);

    timer.cancel();
    EXPECT_FALSE(timer.isRunning());
    const auto count = second.at.size();
    EXPECT_FALSE(testsupport::runMainLoopUntil([&] { return second.at.size() > count; }, 700ms));
}

TEST(PeriodicUploadTimer, GoingAwayStopsIt)
{
    Fires fires;
    {
        PeriodicUploadTimer timer;
        timer.start(0.05, 0, fires.handler());
    }
    EXPECT_FALSE(testsupport::runMainLoopUntil([&] { return !fires.at.empty(); }, 300ms));
}
