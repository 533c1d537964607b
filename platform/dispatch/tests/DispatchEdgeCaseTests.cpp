// Races and corner cases of the dispatch runtime: timers rescheduled while
// firing, busy queues, clock switches, ordered channel delivery, exceptions.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/dispatch/DispatchIO.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

struct Latch {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return open; });
    }
};

// Holds whatever lock is held while it is destroyed until released.
struct Blocker {
    std::shared_ptr<Latch> entered;
    std::shared_ptr<Latch> release;
    Blocker(std::shared_ptr<Latch> e, std::shared_ptr<Latch> r)
        : entered(std::move(e))
        , release(std::move(r))
    {
    }
    Blocker(const Blocker&) = delete;
    ~Blocker()
    {
        entered->release();
        release->wait();
    }
};

} // namespace

// A re-schedule that lands between the scheduler taking a due entry out and the
// timer's own handling of it must win: the timer fires at the new deadline only.
TEST(TimerEdgeCases, RescheduleRacingADueFiringIsNotLost)
{
    ManualClock clock;
    ScopedClock installed(clock);
    auto queue = DispatchQueue::serial("timer");
    auto observer = DispatchQueue::serial("observer");

    // Z: a plain delayed block due first; when it has run, the scheduler has
    // taken every due entry (Z, X, Y) out of its table.
    auto zRan = std::make_shared<Latch>();
    observer.asyncAfter(DispatchTime::now() + 500ms, [zRan] { zRan->release(); });

    // X: due second; its due() is held up on X's lock.
    auto entered = std::make_shared<Latch>();
    auto release = std::make_shared<Latch>();
    DispatchSourceTimer timerX(queue);
    {
        auto blocker = std::make_shared<Blocker>(entered, release);
        timerX.setEventHandler([blocker] {});
    }
    timerX.schedule(DispatchTime::now() + 600ms);
    timerX.resume();

    // Y: due third; the one re-scheduled in the window.
    std::atomic<int> firedY{0};
    DispatchSourceTimer timerY(queue);
    timerY.setEventHandler([&] { ++firedY; });
    timerY.schedule(DispatchTime::now() + 700ms);
    timerY.resume();

    // Thread B holds X's lock (the old handler dies under it).
    std::thread holder([&] { timerX.setEventHandler([] {}); });
    entered->wait();
    // Thread C moves time: Z is handed over, X's due() blocks, Y's waits behind it.
    std::thread mover([&] { clock.advance(1s); });
    zRan->wait();

    timerY.schedule(DispatchTime::now() + 10s); // the caller moves Y's deadline
    release->release();
    holder.join();
    mover.join();
    queue.sync([] {});

    int before = firedY.load();
    timerY.schedule(DispatchTime::now() + 100s); // and moves it again, further
    clock.advance(20s);
    queue.sync([] {});
    EXPECT_EQ(firedY.load(), before) << "Y fired at the deadline it was moved away from";
    timerX.cancel();
    timerY.cancel();
}

// A repeating timer whose queue cannot run it for a while runs its handler once
// afterwards, not once per missed interval.
TEST(TimerEdgeCases, FiringsWhileTheQueueIsBusyCoalesce)
{
    ManualClock clock;
    ScopedClock installed(clock);
    auto queue = DispatchQueue::serial("busy timer");
    std::atomic<int> fired{0};
    DispatchSourceTimer timer(queue);
    timer.setEventHandler([&] { ++fired; });
    timer.schedule(DispatchTime::now() + 1s, 1s);
    timer.resume();

    queue.suspend(); // or a long block, or a blocked main thread
    for (int i = 0; i < 100; ++i) {
        clock.advance(1s);
    }
    queue.resume();
    queue.sync([] {});
    EXPECT_LE(fired.load(), 2) << "each missed interval ran the handler once";
    timer.cancel();
}

// An operation that already finished (started by hand) does not join a queue
// and does not upset its count.
TEST(OperationQueueEdgeCases, AddingAFinishedOperationDoesNotWedgeTheQueue)
{
    OperationQueue queue("ops");
    queue.setMaxConcurrentOperationCount(1);
    auto finished = std::make_shared<BlockOperation>([] {});
    finished->start();
    ASSERT_TRUE(finished->isFinished());
    queue.addOperation(finished);

    DispatchSemaphore ran(0);
    queue.addOperation([ran] { ran.signal(); });
    EXPECT_TRUE(ran.wait(DispatchTime::now() + 2s)) << "the next operation never started";
    EXPECT_LE(queue.operationCount(), 1u);
}

namespace {
// Finishes itself when cancelled, even before it started, as a network request does.
class SelfFinishingOperation final : public Operation {
public:
    bool isAsynchronous() const override { return true; }
    void cancel() override
    {
        Operation::cancel();
        finish();
    }
    std::atomic<bool> started{false};

protected:
    void main() override { started = true; }
};
} // namespace

// An operation that finishes while it waits in a suspended queue leaves the queue and never
// takes a slot; the others start on the queue's underlying dispatch queue once resumed.
TEST(OperationQueueEdgeCases, OperationsFinishedWhileWaitingLeaveTheQueue)
{
    OperationQueue queue("suspended ops");
    queue.setMaxConcurrentOperationCount(1);
    auto underlying = DispatchQueue::serial("underlying");
    queue.setUnderlyingQueue(underlying);
    queue.setSuspended(true);
    auto cancelled = std::make_shared<SelfFinishingOperation>();
    auto waiting = std::make_shared<SelfFinishingOperation>();
    std::atomic<bool> onUnderlying{false};
    auto last = std::make_shared<BlockOperation>([&] { onUnderlying = underlying.isCurrent(); });
    for (const auto& operation : std::vector<std::shared_ptr<Operation>>{cancelled, waiting, last}) {
        queue.addOperation(operation);
    }
    EXPECT_EQ(queue.operations().size(), 3u);

    cancelled->cancel();
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_EQ(queue.operations(), (std::vector<std::shared_ptr<Operation>>{waiting, last}));

    queue.setSuspended(false);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return waiting->started.load(); }));
    waiting->cancel(); // frees the one slot
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(cancelled->started.load());
    EXPECT_TRUE(onUnderlying.load());
    EXPECT_EQ(queue.operationCount(), 0u);
}

// A block that suspends the main queue stops the blocks queued after it, as on
// any serial queue.
TEST(MainQueueEdgeCases, SuspendFromABlockStopsTheBlocksQueuedAfterIt)
{
    auto main = DispatchQueue::main();
    bool secondRan = false;
    bool firstRan = false;
    main.async([&] {
        firstRan = true;
        main.suspend();
    });
    main.async([&] { secondRan = true; });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return firstRan; }, 2000ms));
    testsupport::drainMainLoop();
    EXPECT_FALSE(secondRan) << "a block ran on a suspended main queue";
    main.resume();
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return secondRan; }, 2000ms));
}

// The chunks of one read reach the handler in order even on a concurrent
// queue, the done call last. (The handler takes a little time per chunk, as
// real handlers do, to give later chunks a chance to overtake.)
TEST(DispatchIOEdgeCases, ReadHandlersArriveInOrderOnAConcurrentQueue)
{
    char path[] = "/tmp/vitrane-io-order-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    constexpr std::size_t kChunk = 64 * 1024;
    constexpr std::size_t kChunks = 64;
    std::vector<std::uint8_t> content(kChunk * kChunks);
    for (std::size_t i = 0; i < kChunks; ++i) {
        std::memset(content.data() + i * kChunk, static_cast<int>(i), kChunk);
    }
    ASSERT_EQ(::pwrite(fd, content.data(), content.size(), 0), static_cast<ssize_t>(content.size()));

    DispatchIO channel(DispatchIO::StreamType::randomAccess, fd, DispatchQueue::global(), [fd](int) { ::close(fd); });
    std::mutex mutex;
    std::vector<int> arrivals; // first byte of each data chunk, -1 for the done call
    DispatchSemaphore finished(0);
    std::atomic<int> calls{0};
    channel.read(0, content.size(), DispatchQueue::global(), [&](bool done, const DispatchData& data, int) {
        if (!data.isEmpty()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200 * (data.bytes()[0] % 3)));
        }
        {
            std::lock_guard lock(mutex);
            arrivals.push_back(data.isEmpty() ? -1 : data.bytes()[0]);
            if (done) {
                arrivals.push_back(-2);
            }
        }
        if (++calls == static_cast<int>(kChunks)) {
            finished.signal();
        }
    });
    ASSERT_TRUE(finished.wait(DispatchTime::now() + 10s));
    channel.close();
    std::lock_guard lock(mutex);
    std::vector<int> expected;
    for (std::size_t i = 0; i < kChunks; ++i) {
        expected.push_back(static_cast<int>(i));
    }
    expected.push_back(-2); // the last chunk carries done
    EXPECT_EQ(arrivals, expected);
}

// An exception from any iteration reaches the caller, and only after every
// worker has left the block (they use the caller's frame).
TEST(DispatchQueueEdgeCases, ConcurrentPerformRethrowsAfterItsWorkersAreDone)
{
    std::atomic<int> inside{0};
    std::atomic<int> after{0};
    bool caught = false;
    try {
        DispatchQueue::concurrentPerform(2000, [&](std::size_t i) {
            ++inside;
            if (i == 500) {
                --inside;
                throw std::runtime_error("iteration failed");
            }
            volatile double sink = 0;
            for (int k = 0; k < 2000; ++k) {
                sink = sink + k;
            }
            --inside;
        });
    } catch (const std::runtime_error&) {
        caught = true;
        after = inside.load();
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(after.load(), 0);
}

// Deadlines belong to the clock they were set on: leaving a manual clock does
// not fire its pending blocks against the system clock.
TEST(TimerEdgeCases, ReinstallingTheSystemClockDoesNotFireManualDeadlines)
{
    auto queue = DispatchQueue::serial("clock switch");
    auto fired = std::make_shared<std::atomic<bool>>(false);
    {
        ManualClock clock;
        ScopedClock installed(clock);
        queue.asyncAfter(DispatchTime::now() + 3600s, [fired] { *fired = true; });
    }
    queue.sync([] {});
    EXPECT_FALSE(fired->load()) << "an hour of manual time had not passed";
}
