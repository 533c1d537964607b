#include "app/shell/IdleDeviceManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "foundation/logging/Level.h"
#include "platform/gtk/X11IdleTimeSource.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ScriptedIdleTimeSource.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/logging/LogRecorder.h"

namespace shelltests {
namespace {

using namespace std::chrono_literals;
using vitrane::app::IdleDeviceManager;

// A manager on a scripted idle source, driven by a manual clock one check at a time.
class IdleDeviceManagerTest : public ::testing::Test {
protected:
    void make(double timeout)
    {
        manager_ = std::make_unique<IdleDeviceManager>(
            source_, timeout,
            [this] {
                started_.push_back(manager_->deviceIdledTime());
                startedAt_.push_back(IdleDeviceManager::mediaTime());
            },
            [this] { ++ended_; });
        // The timer is scheduled on the main queue.
        testsupport::drainMainLoop();
    }

    // Moves time on by whole checks of one second, running what each check queued.
    void checks(int count, std::chrono::nanoseconds step = 1s)
    {
        for (int i = 0; i < count; ++i) {
            clock_.advance(step);
            testsupport::drainMainLoop();
        }
    }

    double now() const { return IdleDeviceManager::mediaTime(); }

    platform::ManualClock clock_;
    platform::ScopedClock scoped_{clock_};
    std::shared_ptr<testsupport::ScriptedIdleTimeSource> source_
        = std::make_shared<testsupport::ScriptedIdleTimeSource>();
    std::unique_ptr<IdleDeviceManager> manager_;
    std::vector<double> started_; // the stored idle time at each idle-started handler
    std::vector<double> startedAt_; // media time of each
    int ended_ = 0;
};

TEST_F(IdleDeviceManagerTest, IdlenessStartsAtTheTimeOutRepeatsEveryPeriodAndInputEndsItOnce)
{
    const double start = now();
    make(180);
    EXPECT_EQ(manager_->deviceIdledTime(), IdleDeviceManager::inUse);
    EXPECT_DOUBLE_EQ(manager_->lastUserInteraction(), start - 5);
    checks(179);
    EXPECT_TRUE(started_.empty());
    checks(1);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_DOUBLE_EQ(started_[0], 180);
    EXPECT_DOUBLE_EQ(startedAt_[0], start + 180);
    checks(179);
    EXPECT_EQ(started_.size(), 1u);
    checks(1);
    ASSERT_EQ(started_.size(), 2u);
    EXPECT_DOUBLE_EQ(started_[1], 360) << "each mark holds the then current idle time";
    EXPECT_DOUBLE_EQ(startedAt_[1], start + 360);

    source_->input();
    checks(1);
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(manager_->deviceIdledTime(), IdleDeviceManager::inUse);
    checks(100);
    EXPECT_EQ(ended_, 1) << "input ends idleness once";
    EXPECT_EQ(started_.size(), 2u);
    checks(79);
    EXPECT_EQ(started_.size(), 3u) << "a new idle period starts at the time-out again";
}

TEST_F(IdleDeviceManagerTest, ANegativeTimeOutNeverMarksYetAForcedMarkEndsOnInput)
{
    make(-1);
    checks(400);
    EXPECT_TRUE(started_.empty());
    manager_->markDeviceIdle(*manager_->systemIdleTime());
    testsupport::drainMainLoop();
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_DOUBLE_EQ(started_[0], 400);
    checks(50);
    EXPECT_EQ(started_.size(), 1u) << "no repetition without a time-out";
    source_->input();
    checks(1);
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(manager_->deviceIdledTime(), IdleDeviceManager::inUse);
}

TEST_F(IdleDeviceManagerTest, AMarkWhileIdleRestartsThePeriodWithTheNewIdleTime)
{
    const double start = now();
    make(180);
    checks(250);
    ASSERT_EQ(started_.size(), 1u);
    manager_->markDeviceIdle(250);
    testsupport::drainMainLoop();
    ASSERT_EQ(started_.size(), 2u);
    EXPECT_DOUBLE_EQ(manager_->deviceIdledTime(), 250);
    EXPECT_DOUBLE_EQ(manager_->lastDeviceMarkedIdleTime(), start + 250);
    checks(179);
    EXPECT_EQ(started_.size(), 2u) << "the period counts from the forced mark, not from the first";
    checks(1);
    EXPECT_EQ(started_.size(), 3u);
}

TEST_F(IdleDeviceManagerTest, ATimeOutAssignmentIsLoggedInWholeSecondsAndUsedAtTheNextCheck)
{
    make(180);
    checks(3);
    const testsupport::LogRecorder log;
    manager_->setIdleTimeout(0.5);
    EXPECT_EQ(log.messages(foundation::logging::Level::verbose),
        std::vector<std::string>{"Idle timeout set to 0 seconds"});
    EXPECT_TRUE(started_.empty()) << "assigning runs no check";
    checks(1);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_DOUBLE_EQ(started_[0], 4);
    EXPECT_TRUE(log.contains("Device is considered idle after 4 seconds of inactivity. Firing idle timer block."));
}

TEST_F(IdleDeviceManagerTest, SchedulingBelowTheMinimumGivesATenthOfASecond)
{
    make(0.5);
    EXPECT_EQ(manager_->timerInterval(), 1.0);
    manager_->scheduleIdleTimer(0.05);
    EXPECT_EQ(manager_->timerInterval(), 1.0) << "the new timer starts after the current main-queue work";
    testsupport::drainMainLoop();
    EXPECT_EQ(manager_->timerInterval(), 0.1);
    checks(4, 100ms);
    EXPECT_TRUE(started_.empty());
    checks(1, 100ms);
    ASSERT_EQ(started_.size(), 1u) << "checks come every tenth of a second";
    EXPECT_DOUBLE_EQ(started_[0], 0.5);
}

TEST_F(IdleDeviceManagerTest, WithoutAnInputServiceTheIdleTimeCountsAsZero)
{
    source_->setAvailable(false);
    make(180);
    EXPECT_EQ(manager_->systemIdleTime(), std::nullopt);
    checks(400);
    EXPECT_TRUE(started_.empty()) << "the device never becomes idle by itself";
    manager_->markDeviceIdle(manager_->systemIdleTime().value_or(0));
    checks(10);
    EXPECT_EQ(started_.size(), 1u);
    EXPECT_EQ(ended_, 0) << "a mark at idle time 0 is not ended by input";

    IdleDeviceManager zero(nullptr, 0, [this] { started_.push_back(-9); }, [] {});
    testsupport::drainMainLoop();
    checks(1);
    EXPECT_EQ(started_.back(), -9) << "a time-out of 0 marks at the first check";
}

TEST_F(IdleDeviceManagerTest, BackgroundSuspendsChecksAndForegroundResumesThem)
{
    make(180);
    manager_->applicationDidEnterBackground();
    testsupport::drainMainLoop();
    EXPECT_EQ(manager_->deviceIdledTime(), IdleDeviceManager::inBackground);
    EXPECT_EQ(ended_, 1) << "the background hook runs the idle-ended handler";
    EXPECT_EQ(manager_->timerInterval(), std::nullopt);
    checks(300);
    EXPECT_TRUE(started_.empty());
    const testsupport::LogRecorder log;
    manager_->applicationWillEnterForeground();
    testsupport::drainMainLoop();
    EXPECT_TRUE(log.contains("Application moved to foreground after 300 seconds of inactivity."));
    EXPECT_EQ(manager_->deviceIdledTime(), IdleDeviceManager::inUse);
    EXPECT_EQ(manager_->timerInterval(), 0.1) << "past the time-out the check runs every tenth of a second";
    checks(1, 100ms);
    EXPECT_EQ(started_.size(), 1u);
}

// The real X server's idle time on the tests' private display.
TEST(IdleDeviceManagerOnX, NoInputForTheTimeOutRunsTheIdleHandlerAndOnePointerMotionEndsIt)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    ASSERT_TRUE(testsupport::gtk::movePointerTo(100, 100));
    std::shared_ptr<platform::IdleTimeSource> source = platform::gtk::makeX11IdleTimeSource();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return source->idleSeconds().value_or(99) < 1; }));
    int started = 0;
    int ended = 0;
    std::chrono::steady_clock::time_point startedAt;
    const auto begin = std::chrono::steady_clock::now();
    IdleDeviceManager manager(
        source, 2,
        [&] {
            ++started;
            startedAt = std::chrono::steady_clock::now();
        },
        [&] { ++ended; });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return started > 0; }, 10s));
    EXPECT_GE(startedAt - begin, 900ms) << "not before the idle time reached the time-out";
    EXPECT_EQ(ended, 0);

    ASSERT_TRUE(testsupport::gtk::movePointerTo(300, 200));
    const auto moved = std::chrono::steady_clock::now();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return ended > 0; }, 5s));
    EXPECT_LE(std::chrono::steady_clock::now() - moved, 1500ms) << "within one check";
    EXPECT_EQ(manager.deviceIdledTime(), IdleDeviceManager::inUse);
}

} // namespace
} // namespace shelltests
