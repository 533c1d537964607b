#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueTask.h"
#include "testsupport/MainLoop.h"

using namespace platform;

namespace {

// Runs `work` on a thread of its own and waits for it.
template <typename Work> void onAnotherThread(Work work)
{
    std::thread thread(std::move(work));
    thread.join();
}

} // namespace

TEST(MainQueueTask, RunOnMainRunsNowOnTheMainThreadAndQueuesFromAnother)
{
    testsupport::drainMainLoop();
    std::vector<std::string> order;
    runOnMain([&] { order.push_back("now"); });
    order.push_back("after the call");
    EXPECT_EQ(order, (std::vector<std::string>{"now", "after the call"}));

    std::atomic<bool> ranOnMain{false};
    onAnotherThread([&] { runOnMain([&] { ranOnMain = DispatchQueue::isMainThread(); }); });
    EXPECT_FALSE(ranOnMain);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return ranOnMain.load(); }));
}

TEST(MainQueueTask, RunOnMainLaterQueuesOnlyOffTheMainThread)
{
    int queued = 0;
    EXPECT_FALSE(runOnMainLater([&] { ++queued; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(queued, 0);

    std::atomic<bool> answered{false};
    onAnotherThread([&] { answered = runOnMainLater([&] { ++queued; }); });
    EXPECT_TRUE(answered);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return queued == 1; }));
}

TEST(MainQueueTask, AWeakTaskRunsWhileItsOwnerLivesAndNotAfter)
{
    struct Owner {
        int calls = 0;
    };
    auto owner = std::make_shared<Owner>();
    auto task = weakTask(std::weak_ptr<Owner>(owner), [](Owner& self) { ++self.calls; });
    task();
    task();
    EXPECT_EQ(owner->calls, 2);
    EXPECT_EQ(owner.use_count(), 1); // held weakly between runs

    // Queued from another thread and the owner gone before the main queue reaches it.
    std::weak_ptr<Owner> watch = owner;
    onAnotherThread([&, task] { DispatchQueue::main().async(task); });
    owner.reset();
    testsupport::drainMainLoop();
    EXPECT_TRUE(watch.expired());
}

TEST(MainQueueTask, AFunctionThatHopsToTheMainThreadRunsThereOnce)
{
    // The form of a manager's method that must run on the main thread.
    struct Manager : std::enable_shared_from_this<Manager> {
        std::atomic<int> runs{0};
        std::atomic<bool> onMain{false};
        void work()
        {
            if (runOnMainLater(weakTask(weak_from_this(), [](Manager& self) { self.work(); })))
                return;
            onMain = DispatchQueue::isMainThread();
            ++runs;
        }
    };
    auto manager = std::make_shared<Manager>();
    manager->work();
    EXPECT_EQ(manager->runs, 1);
    onAnotherThread([&] { manager->work(); });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return manager->runs == 2; }));
    EXPECT_TRUE(manager->onMain);
}

TEST(MainQueueTask, WorkQueuedForAnIdleTurnWaitsForWhatIsQueuedOnTheMainQueue)
{
    testsupport::drainMainLoop();
    std::vector<std::string> order;
    runOnMainWhenIdle([&] { order.push_back("idle"); });
    DispatchQueue::main().async([&] { order.push_back("main queue"); });
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"main queue", "idle"}));
}

TEST(MainQueueTask, IdleWorkWaitsForEveryHoldAndAtMostItsLimit)
{
    testsupport::drainMainLoop();
    std::vector<std::string> order;
    auto first = holdIdleWork(60'000);
    auto second = holdIdleWork(60'000);
    runOnMainWhenIdle([&] { order.push_back("a"); });
    runOnMainWhenIdle([&] { order.push_back("b"); });
    testsupport::drainMainLoop();
    EXPECT_TRUE(order.empty());
    first.reset();
    testsupport::drainMainLoop();
    EXPECT_TRUE(order.empty()) << "one hold is left";
    second.reset();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));

    // A hold kept past its limit lets the work go; its token released later changes nothing.
    auto kept = holdIdleWork(50);
    runOnMainWhenIdle([&] { order.push_back("c"); });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return order.size() == 3; }));
    kept.reset();
    runOnMainWhenIdle([&] { order.push_back("d"); });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return order.size() == 4; }));
}
