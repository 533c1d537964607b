#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <thread>

#include "foundation/logging/RepeatingTimer.h"
#include "foundation/logging/SynchronizedTextOutputStream.h"
#include "foundation/logging/tests/LoggingTestSupport.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"

using namespace foundation::logging;
using namespace logtest;
using namespace std::chrono_literals;

TEST(SynchronizedTextOutputStream, LinesFromManyThreadsStayWhole)
{
    CapturedStream captured;
    constexpr int threads = 8;
    constexpr int perThread = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                captured.stream()->write("thread " + std::to_string(t) + " line " + std::to_string(i) + " "
                    + std::string(200, static_cast<char>('a' + t)) + "\n");
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    std::istringstream lines(captured.text());
    std::set<std::pair<int, int>> seen;
    std::string line;
    while (std::getline(lines, line)) {
        int t = 0;
        int i = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        ASSERT_EQ(line.substr(line.size() - 200), std::string(200, static_cast<char>('a' + t)));
        seen.emplace(t, i);
    }
    EXPECT_EQ(seen.size(), std::size_t(threads * perThread));
}

TEST(SynchronizedTextOutputStream, EmptyTextWritesNothingAndSharedStreamsAreProcessWide)
{
    CapturedStream captured;
    captured.stream()->write("");
    EXPECT_EQ(captured.text(), "");
    EXPECT_EQ(SynchronizedTextOutputStream::standardError(), SynchronizedTextOutputStream::standardError());
    EXPECT_EQ(SynchronizedTextOutputStream::standardOutput()->fileDescriptor(), 1);
    EXPECT_EQ(SynchronizedTextOutputStream::standardError()->fileDescriptor(), 2);
}

namespace {
struct TimerTest : ::testing::Test {
    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    std::atomic<int> fired{0};

    std::unique_ptr<RepeatingTimer> makeTimer(double interval)
    {
        return std::make_unique<RepeatingTimer>(interval, platform::DispatchQueue::main(), [this] { ++fired; });
    }
    // Lets the main queue run whatever the clock made due.
    void settle() { testsupport::drainMainLoop(); }
};
} // namespace

TEST_F(TimerTest, FiresFirstAfterOneIntervalThenEveryInterval)
{
    auto timer = makeTimer(21600);
    clock.advance(std::chrono::hours(24));
    settle();
    EXPECT_EQ(fired, 0); // nothing before the first resume
    timer->resume();
    EXPECT_EQ(timer->state(), RepeatingTimer::State::resumed);
    clock.advance(21599s);
    settle();
    EXPECT_EQ(fired, 0);
    clock.advance(1s);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return fired == 1; }));
    clock.advance(21600s);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return fired == 2; }));
}

TEST_F(TimerTest, ResumeTwiceThenOneSuspendStops)
{
    auto timer = makeTimer(10);
    timer->suspend(); // never resumed: nothing happens
    EXPECT_EQ(timer->state(), RepeatingTimer::State::suspended);
    timer->resume();
    timer->resume();
    timer->suspend();
    EXPECT_EQ(timer->state(), RepeatingTimer::State::suspended);
    clock.advance(100s);
    settle();
    EXPECT_EQ(fired, 0);
    timer->resume();
    clock.advance(10s);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return fired >= 1; }));
}

TEST_F(TimerTest, ReleasingInAnyStateCancelsWithoutFiringAgain)
{
    auto neverResumed = makeTimer(5);
    neverResumed.reset();

    auto suspended = makeTimer(5);
    suspended->resume();
    suspended->suspend();
    suspended.reset();

    auto running = makeTimer(5);
    running->resume();
    clock.advance(5s);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return fired == 1; }));
    running.reset();
    clock.advance(50s);
    settle();
    EXPECT_EQ(fired, 1);
}
