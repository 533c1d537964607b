#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchIO.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/dispatch/DispatchSourceUserDataAdd.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"

using namespace platform;
using namespace std::chrono_literals;

TEST(DispatchQueue, SerialQueueRunsBlocksInOrderOneAtATime)
{
    auto queue = DispatchQueue::serial("order");
    std::vector<int> seen;
    std::atomic<int> inside{0};
    bool overlapped = false;
    DispatchGroup group;
    for (int i = 0; i < 500; ++i) {
        queue.async(group, [&, i] {
            if (inside.fetch_add(1) != 0) {
                overlapped = true;
            }
            seen.push_back(i);
            inside.fetch_sub(1);
        });
    }
    ASSERT_TRUE(group.wait(DispatchTime::now() + 10s));
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(seen.size(), 500u);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
    }
}

TEST(DispatchQueue, SyncRunsOnCallerAfterEarlierBlocksAndReturnsValues)
{
    auto queue = DispatchQueue::serial("sync");
    std::vector<int> seen;
    queue.async([&] { seen.push_back(1); });
    int result = queue.syncResult([&] {
        EXPECT_TRUE(queue.isCurrent());
        seen.push_back(2);
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    // The queue is usable after a throwing block.
    EXPECT_EQ(queue.syncResult([] { return 7; }), 7);
}

TEST(DispatchQueue, InactiveSerialQueueRunsNothingUntilActivated)
{
    auto queue = DispatchQueue::make(DispatchQueue::Kind::serial, QoS::defaultClass, "inactive", true);
    std::atomic<bool> ran{false};
    queue.async([&] { ran = true; });
    auto probe = DispatchQueue::serial("probe");
    probe.sync([] {}); // give the pool a chance to run it if it wrongly could
    EXPECT_FALSE(ran.load());
    queue.activate();
    queue.sync([] {});
    EXPECT_TRUE(ran.load());
}

TEST(DispatchQueue, SuspendHoldsBlocksUntilResume)
{
    auto queue = DispatchQueue::serial("suspend");
    queue.suspend();
    std::atomic<int> count{0};
    queue.async([&] { ++count; });
    DispatchQueue::serial("other").sync([] {});
    EXPECT_EQ(count.load(), 0);
    queue.resume();
    queue.sync([] {});
    EXPECT_EQ(count.load(), 1);
}

TEST(DispatchQueue, BarrierWriteIsSeenByLaterReadOnAnotherThread)
{
    auto queue = DispatchQueue::concurrent("rw");
    int value = 0;
    for (int round = 1; round <= 100; ++round) {
        queue.barrierAsync([&, round] { value = round; });
        int read = 0;
        std::thread reader([&] { read = queue.syncResult([&] { return value; }); });
        reader.join();
        ASSERT_EQ(read, round);
    }
}

TEST(DispatchQueue, ConcurrentQueueRunsReadersTogetherAndBarriersAlone)
{
    auto queue = DispatchQueue::concurrent("overlap");
    std::atomic<int> active{0};
    std::atomic<int> maxActive{0};
    std::atomic<bool> barrierSawOthers{false};
    DispatchSemaphore bothStarted(0);
    DispatchSemaphore release(0);
    DispatchGroup group;
    for (int i = 0; i < 2; ++i) {
        queue.async(group, [&] {
            int now = ++active;
            // Both readers may get here at once: raise the maximum without losing the higher.
            int seen = maxActive.load();
            while (seen < now && !maxActive.compare_exchange_weak(seen, now)) {
            }
            bothStarted.signal();
            release.wait();
            --active;
        });
    }
    bothStarted.wait();
    bothStarted.wait();
    queue.barrierAsync([&] { barrierSawOthers = active.load() != 0; });
    release.signal();
    release.signal();
    queue.barrierSync([] {});
    EXPECT_TRUE(group.wait(DispatchTime::now() + 5s));
    EXPECT_EQ(maxActive.load(), 2);
    EXPECT_FALSE(barrierSawOthers.load());
}

TEST(DispatchQueue, MainQueueRunsOnlyWhenTheLoopIsPumped)
{
    ASSERT_TRUE(DispatchQueue::isMainThread());
    bool ran = false;
    bool onMain = false;
    DispatchQueue::main().async([&] {
        ran = true;
        onMain = DispatchQueue::main().isCurrent();
    });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return ran; }));
    EXPECT_TRUE(onMain);
}

TEST(DispatchQueue, SyncToMainFromWorkerRunsOnMainThread)
{
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        DispatchQueue::main().sync([&] { ranOnMain = DispatchQueue::isMainThread(); });
        finished = true;
    });
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMain.load());
}

#ifndef NDEBUG
TEST(DispatchQueueDeathTest, SyncOntoOwnSerialQueueFailsLoudly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto queue = DispatchQueue::serial("self");
            queue.sync([&] { queue.sync([] {}); });
        },
        "would deadlock");
}
#endif

TEST(DispatchQueue, AsyncAfterFollowsTheManualClock)
{
    ManualClock clock;
    ScopedClock installed(clock);
    auto queue = DispatchQueue::serial("later");
    std::atomic<int> fired{0};
    queue.asyncAfter(5.0, [&] { ++fired; });
    queue.asyncAfter(DispatchTime::distantFuture(), [&] { fired += 100; });
    clock.advance(4s);
    queue.sync([] {});
    EXPECT_EQ(fired.load(), 0);
    clock.advance(1s);
    // Due work was handed to the queue before advance() returned.
    queue.sync([] {});
    EXPECT_EQ(fired.load(), 1);
}

TEST(DispatchQueue, AsyncAfterOnTheRealClock)
{
    bool ran = false;
    DispatchQueue::main().asyncAfter(0.02, [&] { ran = true; });
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return ran; }));
}

TEST(DispatchQueue, ConcurrentPerformVisitsEveryIndexOnce)
{
    std::vector<std::atomic<int>> hits(1000);
    DispatchQueue::concurrentPerform(hits.size(), [&](std::size_t i) { ++hits[i]; });
    for (auto& h : hits) {
        EXPECT_EQ(h.load(), 1);
    }
}

TEST(DispatchGroup, NotifiesWhenEmptyAndWaitTimesOut)
{
    DispatchGroup group;
    group.enter();
    EXPECT_FALSE(group.wait(DispatchTime::now() + 10ms));
    bool notified = false;
    group.notify(DispatchQueue::main(), [&] { notified = true; });
    testsupport::drainMainLoop();
    EXPECT_FALSE(notified);
    group.leave();
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return notified; }));
    EXPECT_TRUE(group.wait(DispatchTime::now()));
}

TEST(DispatchSemaphore, CountsAndTimesOut)
{
    DispatchSemaphore semaphore(1);
    EXPECT_TRUE(semaphore.wait(DispatchTime::now()));
    EXPECT_FALSE(semaphore.wait(DispatchTime::now() + 5ms));
    std::thread signaller([&] { semaphore.signal(); });
    EXPECT_TRUE(semaphore.wait());
    signaller.join();
}

TEST(DispatchSourceUserDataAdd, CoalescesAdditionsIntoOneRun)
{
    auto queue = DispatchQueue::serial("source");
    DispatchSourceUserDataAdd source(queue);
    std::vector<std::uint64_t> runs;
    source.setEventHandler([&] { runs.push_back(source.data()); });
    queue.suspend(); // hold the handler back while adding
    source.resume();
    source.add(1);
    source.add(2);
    source.add(3);
    queue.resume();
    queue.sync([] {});
    EXPECT_EQ(runs, (std::vector<std::uint64_t>{6}));
    source.cancel();
    source.add(1);
    queue.sync([] {});
    EXPECT_EQ(runs.size(), 1u);
}

TEST(DispatchSourceTimer, RepeatsOnTheManualClockAndStopsWhenCancelled)
{
    ManualClock clock;
    ScopedClock installed(clock);
    auto queue = DispatchQueue::serial("timer");
    DispatchSourceTimer timer(queue);
    std::atomic<int> fired{0};
    timer.setEventHandler([&] { ++fired; });
    timer.schedule(DispatchTime::now() + 1s, 1s);
    timer.resume();
    clock.advance(999ms);
    queue.sync([] {});
    EXPECT_EQ(fired.load(), 0);
    clock.advance(1ms);
    queue.sync([] {});
    EXPECT_EQ(fired.load(), 1);
    clock.advance(1s);
    queue.sync([] {});
    EXPECT_EQ(fired.load(), 2);
    clock.advance(10s); // missed intervals coalesce
    queue.sync([] {});
    EXPECT_EQ(fired.load(), 3);
    timer.cancel();
    clock.advance(5s);
    queue.sync([] {});
    EXPECT_EQ(fired.load(), 3);
}

// A deadline that has already passed when the timer is armed fires it at once,
// under the system clock and under a manual clock that nobody moves.
TEST(DispatchSourceTimer, ArmedPastItsDeadlineFiresAtOnce)
{
    ManualClock manual;
    for (bool useManual : {false, true}) {
        std::optional<ScopedClock> installed;
        if (useManual) {
            installed.emplace(manual);
        }
        auto queue = DispatchQueue::serial("timer");
        DispatchSourceTimer once(queue);
        DispatchSourceTimer repeating(queue);
        std::atomic<int> onceFired{0};
        std::atomic<int> repeatingFired{0};
        once.setEventHandler([&] { ++onceFired; });
        repeating.setEventHandler([&] { ++repeatingFired; });
        once.schedule(DispatchTime::now());
        once.resume();
        auto earlier = DispatchTime::fromUptime(Clock::current().uptime() - 25500ms);
        repeating.schedule(earlier, 10s);
        repeating.resume();
        queue.sync([] {});
        EXPECT_EQ(onceFired.load(), 1) << useManual;
        EXPECT_EQ(repeatingFired.load(), 1) << useManual; // the missed intervals coalesce
        if (useManual) {
            manual.advance(4499ms); // the next firing keeps the timer's own rhythm
            queue.sync([] {});
            EXPECT_EQ(repeatingFired.load(), 1);
            manual.advance(1ms);
            queue.sync([] {});
            EXPECT_EQ(repeatingFired.load(), 2);
        }
        once.cancel();
        repeating.cancel();
    }
}

TEST(DispatchIO, WritesThenReadsAFile)
{
    char path[] = "/tmp/vitrane-io-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    auto queue = DispatchQueue::serial("io handlers");
    DispatchSemaphore closed(0);
    DispatchIO channel(DispatchIO::StreamType::randomAccess, fd, queue, [&](int) { closed.signal(); });

    std::string text(200'000, 'x');
    text[150'000] = 'y';
    DispatchSemaphore written(0);
    channel.write(0, DispatchData(text), queue, [&](bool done, const DispatchData&, int error) {
        EXPECT_EQ(error, 0);
        if (done) {
            written.signal();
        }
    });
    ASSERT_TRUE(written.wait(DispatchTime::now() + 10s));

    DispatchData collected;
    DispatchSemaphore read(0);
    channel.read(149'999, 3, queue, [&](bool done, const DispatchData& data, int error) {
        EXPECT_EQ(error, 0);
        collected.append(data);
        if (done) {
            read.signal();
        }
    });
    ASSERT_TRUE(read.wait(DispatchTime::now() + 10s));
    auto bytes = collected.bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "xyx");
    channel.close();
    // The cleanup runs once the operations queued before the close are done.
    EXPECT_TRUE(closed.wait(DispatchTime::now() + 10s));
    ::close(fd);
}

TEST(DispatchData, SubdataAndRegions)
{
    DispatchData data(std::string_view("hello "));
    data.append(DispatchData(std::string_view("world")));
    EXPECT_EQ(data.byteCount(), 11u);
    auto middle = data.subdata({4, 8}).bytes();
    EXPECT_EQ(std::string(middle.begin(), middle.end()), "o wo");
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    data.enumerateRegions([&](DispatchData::Range r, auto) {
        ranges.emplace_back(r.lower, r.upper);
        return false;
    });
    EXPECT_EQ(ranges, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 6}, {6, 11}}));
    EXPECT_TRUE(data.subdata({20, 30}).isEmpty());
}

TEST(OperationQueue, RespectsMaxConcurrencyDependenciesAndCancel)
{
    OperationQueue queue("ops");
    queue.setMaxConcurrentOperationCount(1);
    std::mutex mutex;
    std::vector<std::string> order;
    auto record = [&](std::string name) {
        return std::make_shared<BlockOperation>([&, name] {
            std::lock_guard lock(mutex);
            order.push_back(name);
        });
    };
    auto first = record("first");
    auto second = record("second");
    auto skipped = record("skipped");
    second->addDependency(first);
    queue.setSuspended(true);
    queue.addOperation(second);
    queue.addOperation(skipped);
    queue.addOperation(first);
    skipped->cancel();
    std::atomic<bool> completed{false};
    skipped->setCompletionBlock([&] { completed = true; });
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(skipped->isFinished());
    EXPECT_TRUE(completed.load());
    EXPECT_EQ(queue.operationCount(), 0u);
}

namespace {
// Finishes only when told to, like a network request; may say it starts inline, as one that
// only hands its work elsewhere.
class ManualOperation final : public Operation {
public:
    explicit ManualOperation(bool startsInline = false)
        : startsInline_(startsInline)
    {
    }
    bool isAsynchronous() const override { return true; }
    bool startsInline() const override { return startsInline_; }
    void complete() { finish(); }
    std::optional<DispatchQueue> expectedQueue;
    std::atomic<bool> started{false};
    std::optional<std::thread::id> startedOn;
    bool onExpectedQueue = false;

protected:
    void main() override
    {
        startedOn = std::this_thread::get_id();
        onExpectedQueue = expectedQueue && expectedQueue->isCurrent();
        started = true;
    }

private:
    const bool startsInline_;
};

OperationQueue oneAtATime(std::string name)
{
    OperationQueue queue(std::move(name));
    queue.setMaxConcurrentOperationCount(1);
    return queue;
}
} // namespace

TEST(OperationQueue, AsynchronousOperationsHoldTheirSlotUntilTheyFinish)
{
    const auto queue = oneAtATime("async ops");
    auto first = std::make_shared<ManualOperation>();
    auto second = std::make_shared<ManualOperation>();
    queue.addOperation(first);
    queue.addOperation(second);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return first->started.load(); }));
    EXPECT_TRUE(first->isExecuting());
    EXPECT_FALSE(second->started.load());
    // Cancelling reaches executing operations too; an asynchronous one still
    // decides itself when it is finished.
    queue.cancelAllOperations();
    EXPECT_TRUE(first->isCancelled());
    EXPECT_TRUE(second->isCancelled());
    first->complete();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(second->started.load()); // cancelled before it started: main() never ran
    EXPECT_TRUE(second->isFinished());
}

TEST(OperationQueue, OperationsThatStartInlineSkipTheHopUnlessTheQueueHasItsOwn)
{
    const auto queue = oneAtATime("inline ops");
    auto first = std::make_shared<ManualOperation>(true);
    auto second = std::make_shared<ManualOperation>(true);
    queue.addOperation(first);
    ASSERT_TRUE(first->started.load()) << "started before addOperation returned";
    EXPECT_EQ(first->startedOn, std::this_thread::get_id());
    queue.addOperation(second);
    EXPECT_FALSE(second->started.load()) << "the one slot is taken";
    std::thread finisher([&] { first->complete(); });
    const auto finisherId = finisher.get_id();
    finisher.join();
    ASSERT_TRUE(second->started.load()) << "started by the thread that freed the slot";
    EXPECT_EQ(second->startedOn, finisherId);
    second->complete();

    // An underlying queue given by the owner is where every operation starts.
    auto underlying = DispatchQueue::serial("underlying");
    queue.setUnderlyingQueue(underlying);
    auto third = std::make_shared<ManualOperation>(true);
    third->expectedQueue = underlying;
    queue.addOperation(third);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return third->started.load(); }));
    EXPECT_TRUE(third->onExpectedQueue);
    third->complete();
    queue.waitUntilAllOperationsAreFinished();
}

// A suite of its own, so that its program has not asked for the main queue before: here a worker
// asks first (a completion hopping to the main queue), and the main thread, which learns of the
// queue only through GLib's context, runs the block.
TEST(MainQueueFirstAskedForOnAWorker, RunsItsBlocksOnTheMainThread)
{
    std::atomic<bool> ran{false};
    std::atomic<bool> onMainThread{false};
    DispatchQueue::global().async([&] {
        DispatchQueue::main().async([&] {
            onMainThread = DispatchQueue::isMainThread();
            ran = true;
        });
    });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return ran.load(); }));
    EXPECT_TRUE(onMainThread.load());
}
