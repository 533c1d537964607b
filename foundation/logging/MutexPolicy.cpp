#include "foundation/logging/MutexPolicy.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>
#include <vector>

#include "foundation/logging/Identifiers.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/Logger.h"
#include "foundation/logging/SyncBatch.h"
#include "platform/support/NoDestructor.h"
#include "platform/support/ZeroedPages.h"

namespace foundation::logging {

namespace {

// The default policy's queue: a ring of defaultQueueCapacity cells in front
// of the serial logging queue. Callers claim cells without a lock (one atomic
// step; the ring of a bounded multi-producer queue with a sequence number per
// cell), and one block on the logging queue empties the ring in batches while
// there is work, so a busy logger costs a hand-over per entry, not a queued
// block, a thread wake-up and allocations.
//
// The ring's memory comes zeroed from the system and each cell is made resident by its first use:
// a cell's sequence is kept less its place, so zeros are every cell's first state, and a slot is
// made in its cell when an entry is queued and ended when it is taken. A start that logs a few
// hundred entries touches a few pages of the ring's half megabyte.
class BoundedLoggingQueue {
public:
    static BoundedLoggingQueue& shared()
    {
        static platform::NoDestructor<BoundedLoggingQueue> queue;
        return *queue;
    }

    BoundedLoggingQueue()
        : pages_(sizeof(Cell) * capacity)
        , cells_(static_cast<Cell*>(pages_.data()))
    {
        batch_.reserve(batchSize);
    }

    ~BoundedLoggingQueue()
    {
        while (!isEmpty()) {
            std::destroy_at(cellAt(dequeuePosition_).slot());
            ++dequeuePosition_;
        }
    }

    // An entry for the logger, or (without a logger) a block.
    void push(std::shared_ptr<Logger> logger, EntryPtr entry, platform::Block block)
    {
        Slot slot{std::move(logger), std::move(entry), std::move(block)};
        if (!tryEnqueue(slot) && !waitForRoom(slot)) {
            return;
        }
        // Publishing the cell, then reading the flag: the drain clears the
        // flag, then looks at the ring. The fences make one of the two see
        // the other, so no entry is left without a drain.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (!draining_.load(std::memory_order_relaxed) && !draining_.exchange(true, std::memory_order_acq_rel)) {
            MutexPolicy::loggingQueue().async([this] { drain(); });
        }
    }

    std::size_t droppedTotal() const { return droppedTotal_.load(std::memory_order_relaxed); }

private:
    static constexpr std::size_t capacity = MutexPolicy::defaultQueueCapacity;
    static_assert((capacity & (capacity - 1)) == 0, "the ring's capacity is a power of two");
    static constexpr std::size_t batchSize = 256;
    static constexpr auto lingerTime = std::chrono::microseconds(50);

    struct Slot {
        std::shared_ptr<Logger> logger;
        EntryPtr entry;
        platform::Block block;
    };
    struct Cell {
        // Less the cell's place in the ring: position when free for that
        // position's writer, position + 1 once written, position + capacity
        // when read. Used atomically, through sequence() and setSequence().
        alignas(std::atomic_ref<std::size_t>::required_alignment) std::size_t storedSequence;
        // The slot, made while the cell holds an entry.
        alignas(Slot) unsigned char storage[sizeof(Slot)];

        // The slot made in the cell.
        Slot* slot() { return std::launder(reinterpret_cast<Slot*>(storage)); }
    };

    Cell& cellAt(std::size_t position) const { return cells_[position & (capacity - 1)]; }
    std::size_t sequence(std::size_t position, std::memory_order order) const
    {
        Cell& cell = cellAt(position);
        return std::atomic_ref<std::size_t>(cell.storedSequence).load(order) + (position & (capacity - 1));
    }
    void setSequence(std::size_t position, std::size_t value, std::memory_order order)
    {
        Cell& cell = cellAt(position);
        std::atomic_ref<std::size_t>(cell.storedSequence).store(value - (position & (capacity - 1)), order);
    }
    static_assert(std::is_trivially_default_constructible_v<Cell> && std::is_trivially_destructible_v<Cell>);

    bool tryEnqueue(Slot& slot)
    {
        std::size_t position = enqueuePosition_.load(std::memory_order_relaxed);
        for (;;) {
            const auto difference = static_cast<std::ptrdiff_t>(sequence(position, std::memory_order_acquire) - position);
            if (difference == 0) {
                if (enqueuePosition_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    ::new (static_cast<void*>(cellAt(position).storage)) Slot(std::move(slot));
                    setSequence(position, position + 1, std::memory_order_release);
                    return true;
                }
            } else if (difference < 0) {
                return false;
            } else {
                position = enqueuePosition_.load(std::memory_order_relaxed);
            }
        }
    }

    // The ring is full. True once the slot is queued; false when it was
    // handled otherwise.
    bool waitForRoom(Slot& slot)
    {
        if (MutexPolicy::loggingQueue().isCurrent()) {
            // The logging thread cannot wait for itself to make room: a block
            // runs now (it is exclusive here already), an entry is dropped.
            if (!slot.logger && slot.block) {
                slot.block();
            } else if (slot.logger) {
                dropped_.fetch_add(1, std::memory_order_relaxed);
                droppedTotal_.fetch_add(1, std::memory_order_relaxed);
            }
            return false;
        }
        std::unique_lock lock(waitMutex_);
        waiters_.fetch_add(1, std::memory_order_seq_cst);
        while (!tryEnqueue(slot)) {
            // The drain announces room; the time limit only guards against a
            // missed announcement.
            roomAvailable_.wait_for(lock, std::chrono::milliseconds(1));
        }
        waiters_.fetch_sub(1, std::memory_order_relaxed);
        return true;
    }

    bool isEmpty() const
    {
        return sequence(dequeuePosition_, std::memory_order_acquire) != dequeuePosition_ + 1;
    }

    bool tryDequeue(Slot& out)
    {
        if (isEmpty()) {
            return false;
        }
        Slot* const queued = cellAt(dequeuePosition_).slot();
        out = std::move(*queued);
        std::destroy_at(queued);
        setSequence(dequeuePosition_, dequeuePosition_ + capacity, std::memory_order_release);
        ++dequeuePosition_;
        return true;
    }

    // On the logging queue: runs everything queued, batch by batch, until the
    // ring is empty. Whatever is queued while it runs is run by it too, so a
    // block synchronously run on the logging queue after a call comes after
    // that call's entry.
    void drain()
    {
        for (;;) {
            Slot slot;
            while (batch_.size() < batchSize && tryDequeue(slot)) {
                batch_.push_back(std::move(slot));
            }
            if (!batch_.empty()) {
                announceRoom();
                {
                    // The batch's entries reach the disk together, once they are all written.
                    SyncBatch entriesSynced;
                    for (auto& queued : batch_) {
                        // A block finds every entry queued before it on disk.
                        if (!queued.logger) {
                            SyncBatch::syncNow();
                        }
                        run(queued);
                    }
                }
                // Releasing the entries here returns them to their pool.
                batch_.clear();
                continue;
            }
            if (lingerForMore()) {
                continue;
            }
            draining_.store(false, std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (!isEmpty() && !draining_.exchange(true, std::memory_order_acq_rel)) {
                continue;
            }
            if (auto dropped = dropped_.exchange(0, std::memory_order_relaxed)) {
                Log::reportError(std::nullopt,
                    "Dropped " + std::to_string(dropped)
                        + " log entries: the logging queue was full while its own thread was logging.",
                    CallSite("TolvarLogger/MutexPolicy", "execute(_:)", __LINE__));
            }
            return;
        }
    }

    void announceRoom()
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (waiters_.load(std::memory_order_relaxed) > 0) {
            std::lock_guard lock(waitMutex_);
            roomAvailable_.notify_all();
        }
    }

    // Entries of a busy caller arrive a little apart: waiting briefly for the
    // next one spares the caller a hand-over of the queue (a queued block and
    // a thread wake-up) per entry. True when more arrived.
    bool lingerForMore() const
    {
        auto until = std::chrono::steady_clock::now() + lingerTime;
        while (isEmpty()) {
            if (std::chrono::steady_clock::now() >= until) {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }

    static void run(Slot& slot)
    {
        try {
            if (slot.logger) {
                slot.logger->write(slot.entry);
            } else if (slot.block) {
                slot.block();
            }
        } catch (...) {
            // One failing block must not stop the logging of everything after it.
            Log::reportError(std::current_exception(), "A logging block failed.",
                CallSite("TolvarLogger/MutexPolicy", "execute(_:)", __LINE__));
        }
    }

    platform::ZeroedPages pages_;
    Cell* cells_;
    alignas(64) std::atomic<std::size_t> enqueuePosition_{0};
    // The drain's own, on the serial logging queue.
    alignas(64) std::size_t dequeuePosition_ = 0;
    std::vector<Slot> batch_;
    alignas(64) std::atomic<bool> draining_{false};
    std::atomic<std::size_t> dropped_{0};
    std::atomic<std::size_t> droppedTotal_{0};
    std::mutex waitMutex_;
    std::condition_variable roomAvailable_;
    std::atomic<std::size_t> waiters_{0};
};

} // namespace

MutexPolicy MutexPolicy::dispatchQueue(platform::DispatchQueue queue, ExecutionMode mode)
{
    bool bounded = mode == ExecutionMode::async && queue == loggingQueue();
    return MutexPolicy(DispatchQueueCase{std::move(queue), mode, bounded});
}

std::size_t MutexPolicy::droppedEntryCount()
{
    return BoundedLoggingQueue::shared().droppedTotal();
}

MutexPolicy MutexPolicy::operationQueue(platform::OperationQueue queue, ExecutionMode mode)
{
    return MutexPolicy(OperationQueueCase{std::move(queue), mode});
}

MutexPolicy MutexPolicy::none()
{
    return MutexPolicy(NoneCase{});
}

const platform::DispatchQueue& MutexPolicy::loggingQueue()
{
    static platform::NoDestructor<platform::DispatchQueue> queue(platform::DispatchQueue::make(
        queueLabel("logging"), {platform::DispatchQueue::Kind::serial, platform::QoS::unspecified, false}));
    return *queue;
}

const MutexPolicy& MutexPolicy::defaultPolicy()
{
    static platform::NoDestructor<MutexPolicy> policy(
        MutexPolicy(DispatchQueueCase{loggingQueue(), ExecutionMode::async, true}));
    return *policy;
}

MutexPolicy::ExecutionMode MutexPolicy::mode() const
{
    if (auto* queue = std::get_if<DispatchQueueCase>(&storage_)) {
        return queue->mode;
    }
    if (auto* queue = std::get_if<OperationQueueCase>(&storage_)) {
        return queue->mode;
    }
    return ExecutionMode::sync;
}

void MutexPolicy::execute(platform::Block block) const
{
    std::visit(
        [&](const auto& policy) {
            using T = std::decay_t<decltype(policy)>;
            if constexpr (std::is_same_v<T, LockCase>) {
                policy.lock->lock();
                struct Unlock {
                    Lockable& lock;
                    ~Unlock() { lock.unlock(); }
                } unlock{*policy.lock};
                block();
            } else if constexpr (std::is_same_v<T, DispatchQueueCase>) {
                if (policy.bounded) {
                    BoundedLoggingQueue::shared().push(nullptr, nullptr, std::move(block));
                } else if (policy.mode == ExecutionMode::async) {
                    policy.queue.async(std::move(block));
                } else {
                    policy.queue.sync(block);
                }
            } else if constexpr (std::is_same_v<T, OperationQueueCase>) {
                if (policy.mode == ExecutionMode::async) {
                    policy.queue.addOperation(std::move(block));
                    return;
                }
                // Wait for this one operation only; its completion block also
                // runs when the operation was cancelled, so the wait always ends.
                struct Done {
                    std::mutex mutex;
                    std::condition_variable condition;
                    bool finished = false;
                };
                auto done = std::make_shared<Done>();
                auto operation = std::make_shared<platform::BlockOperation>(std::move(block));
                operation->setCompletionBlock([done] {
                    std::lock_guard lock(done->mutex);
                    done->finished = true;
                    done->condition.notify_all();
                });
                policy.queue.addOperation(operation);
                std::unique_lock lock(done->mutex);
                done->condition.wait(lock, [&] { return done->finished; });
            } else {
                block();
            }
        },
        storage_);
}

void MutexPolicy::write(std::shared_ptr<Logger> logger, std::shared_ptr<const Entry> entry) const
{
    // The common cases without wrapping the work in a block.
    if (const auto* queue = std::get_if<DispatchQueueCase>(&storage_); queue && queue->bounded) {
        BoundedLoggingQueue::shared().push(std::move(logger), std::move(entry), nullptr);
    } else if (std::holds_alternative<NoneCase>(storage_)) {
        logger->write(entry);
    } else if (const auto* lock = std::get_if<LockCase>(&storage_)) {
        lock->lock->lock();
        struct Unlock {
            Lockable& lock;
            ~Unlock() { lock.unlock(); }
        } unlock{*lock->lock};
        logger->write(entry);
    } else {
        execute([logger = std::move(logger), entry = std::move(entry)] { logger->write(entry); });
    }
}

} // namespace foundation::logging
