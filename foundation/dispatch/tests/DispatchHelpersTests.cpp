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
    // Every run the writes caused is queued by now; this one runs after them.
    throttler.fireBlocks();
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[first.size() - 2], 10);
    EXPECT_LE(first.size(), 11u);
    EXPECT_EQ(first, second);
}

// A write never waits for a notification: writes made while a callback runs
// all land in one more run, which sees the last of them.
TEST(BlockThrottler, WritesDuringACallbackDoNotWaitAndCoalesce)
{
    BlockThrottler<int> throttler(0);
    platform::DispatchSemaphore entered(0);
    platform::DispatchSemaphore release(0);
    std::vector<int> calls;
    bool releaseTimedOut = false;
    throttler.addBlock([&](const int& v) {
        calls.push_back(v);
        if (calls.size() == 1) {
            entered.signal();
            releaseTimedOut = !release.wait(platform::DispatchTime::inSeconds(5));
        }
    });
    throttler.setValue(1);
    ASSERT_TRUE(entered.wait(platform::DispatchTime::inSeconds(10)));
    for (int i = 2; i <= 10; ++i) {
        throttler.setValue(i);
    }
    EXPECT_EQ(throttler.value(), 10); // reading does not wait either
    release.signal();
    throttler.fireBlocks(); // waits for both runs; then calls once more
    EXPECT_FALSE(releaseTimedOut);
    EXPECT_EQ(calls, (std::vector<int>{1, 10, 10}));
}

TEST(BlockThrottler, WithoutCallbacksAcceptsWritesAndInPlaceChanges)
{
    BlockThrottler<std::vector<int>> throttler({});
    throttler.setValue({1});
    throttler.modifyValue([](std::vector<int>& v) { v.push_back(2); });
    EXPECT_EQ(throttler.value(), (std::vector<int>{1, 2}));
}

TEST(BlockThrottler, CallbacksMayUseTheirThrottler)
{
    BlockThrottler<int> throttler(0);
    std::atomic<int> seen{-1};
    throttler.addBlock([&](const int&) {
        if (throttler.value() == 1) {
            throttler.addBlock([&](const int& v) { seen = v; });
            throttler.setValue(2);
        }
    });
    throttler.setValue(1);
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return seen.load() == 2; }));
}

TEST(DispatchHelpers, ReadRefusesRangesThatDoNotFit)
{
    auto channel = platform::DispatchIO(platform::DispatchIO::StreamType::randomAccess, 0, DispatchQueue::main(), {});
    bool failed = false;
    read(channel, {10, 5}, DispatchQueue::main(),
        [&](const auto& result, bool done) { failed = result.isFailure() && done; });
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return failed; }));
}
