#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/dispatch/BlockThrottler.h"
#include "foundation/dispatch/DispatchHelpers.h"
#include "foundation/dispatch/Executor.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "testsupport/MainLoop.h"

using namespace foundation;
using platform::DispatchGroup;
using platform::DispatchQueue;

TEST(Executors, MainNeverRunsBeforeReturningAndBackgroundRunsAtOnceOffMain)
{
    bool ran = false;
    Dispatch::main([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return ran; }));

    std::atomic<bool> ranBeforeReturn{false};
    std::thread([&] {
        bool inner = false;
        Dispatch::background([&] { inner = true; });
        ranBeforeReturn = inner;
    }).join();
    EXPECT_TRUE(ranBeforeReturn.load());

    // From the main thread, background goes to another thread.
    std::atomic<bool> offMain{false};
    platform::DispatchSemaphore done(0);
    Dispatch::background([&] {
        offMain = !DispatchQueue::isMainThread();
        done.signal();
    });
    done.wait();
    EXPECT_TRUE(offMain.load());

    bool immediate = false;
    Dispatch::immediate([&] { immediate = true; });
    EXPECT_TRUE(immediate);
}

TEST(DispatchHelpers, NotifyOnMainOfEmptyGroupRunsOnMainSoon)
{
    DispatchGroup group;
    bool onMain = false;
    bool ran = false;
    notifyOnMain(group, [&] {
        onMain = DispatchQueue::isMainThread();
        ran = true;
    });
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return ran; }));
    EXPECT_TRUE(onMain);
}

TEST(BlockThrottler, TenRapidWritesReachEveryCallbackWithTheLastValue)
{
    BlockThrottler<int> throttler(0);
    std::vector<int> first;
    std::vector<int> second;
    throttler.addBlock([&](const int& v) { first.push_back(v); });
    throttler.addBlock([&](const int& v) { second.push_back(v); });
    for (int i = 1; i <= 10; ++i) {
        throttler.setValue(i);
    }
    // Reading the value waits for the queue; poll until the tenth value arrived.
    auto lastOf
        = [&](const std::vector<int>& calls) { return throttler.value() == 10 && !calls.empty() ? calls.back() : -1; };
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return lastOf(first) == 10 && lastOf(second) == 10; }));
    EXPECT_GE(first.size(), 1u);
    EXPECT_LE(first.size(), 10u);
    EXPECT_EQ(first.size(), second.size());
}

TEST(BlockThrottler, WithoutCallbacksAcceptsWritesAndInPlaceChanges)
{
    BlockThrottler<std::vector<int>> throttler({});
    throttler.setValue({1});
    throttler.modifyValue([](std::vector<int>& v) { v.push_back(2); });
    EXPECT_EQ(throttler.value(), (std::vector<int>{1, 2}));
}

#ifndef NDEBUG
TEST(BlockThrottlerDeathTest, CallbackTouchingItsThrottlerFailsLoudly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            BlockThrottler<int> throttler(0);
            platform::DispatchSemaphore never(0);
            throttler.addBlock([&](const int&) { (void)throttler.value(); });
            throttler.setValue(1);
            never.wait();
        },
        "would deadlock");
}
#endif

TEST(DispatchHelpers, ReadRefusesRangesThatDoNotFit)
{
    auto channel = platform::DispatchIO(platform::DispatchIO::StreamType::randomAccess, 0, DispatchQueue::main(), {});
    bool failed = false;
    read(channel, {10, 5}, DispatchQueue::main(),
        [&](const auto& result, bool done) { failed = result.isFailure() && done; });
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return failed; }));
}
