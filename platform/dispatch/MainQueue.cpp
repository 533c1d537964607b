// The main queue: blocks run on the thread that iterates GLib's default main
// context (the program's window loop, or a test pumping it).
#include <glib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/dispatch/MainQueueTask.h"
#include "platform/dispatch/detail/QueueImpl.h"
#include "platform/support/NoDestructor.h"

namespace platform::detail {
namespace {

class MainQueueImpl;

// The queue may be made on any thread (the first block a worker sends to the main queue makes
// it), and the main thread learns of it only through GLib's context, whose locks the thread
// sanitizer cannot see and whose ordering is GLib's, not ours. The queue is therefore handed
// over by this pointer: stored with release once the queue is whole, read with acquire at each
// turn, so that everything the making thread wrote comes before the main thread's first drain.
struct MainSource {
    GSource base;
    std::atomic<MainQueueImpl*> queue;
};

class MainQueueImpl final : public QueueImpl {
public:
    MainQueueImpl()
        : QueueImpl("com.vastel.vitrane.main-thread", DispatchQueue::Kind::serial, QoS::userInteractive, false)
    {
        static GSourceFuncs funcs = {nullptr, nullptr, &MainQueueImpl::dispatchSource, nullptr, nullptr, nullptr};
        source_ = g_source_new(&funcs, sizeof(MainSource));
        auto* main = reinterpret_cast<MainSource*>(source_);
        new (&main->queue) std::atomic<MainQueueImpl*>(nullptr);
        main->queue.store(this, std::memory_order_release);
        g_source_set_name(source_, "main dispatch queue");
        g_source_set_priority(source_, G_PRIORITY_DEFAULT);
        g_source_set_ready_time(source_, -1);
        g_source_attach(source_, g_main_context_default());
    }

    bool isMain() const override { return true; }

    void enqueue(QueueItem item) override
    {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
            wake = suspendCount_ == 0;
        }
        if (wake) {
            // Thread-safe, and cheap when the source is already due.
            g_source_set_ready_time(source_, 0);
        }
    }

    void sync(const Block& block, bool) override
    {
        if (DispatchQueue::isMainThread()) {
#ifndef NDEBUG
            fatal("sync onto the main queue from the main thread would deadlock");
#endif
        }
        SyncWaiter done;
        std::exception_ptr failure;
        enqueue({[&] {
                     try {
                         block();
                     } catch (...) {
                         failure = std::current_exception();
                     }
                     done.release();
                 },
            false, nullptr});
        done.waitForRelease();
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

protected:
    void pump(std::unique_lock<std::mutex>&) override
    {
        if (suspendCount_ == 0 && !items_.empty()) {
            g_source_set_ready_time(source_, 0);
        }
    }

private:
    static gboolean dispatchSource(GSource* source, GSourceFunc, gpointer)
    {
        if (auto* queue = reinterpret_cast<MainSource*>(source)->queue.load(std::memory_order_acquire)) {
            queue->drain();
        }
        return G_SOURCE_CONTINUE;
    }

    // Runs the blocks queued before this turn began; blocks they queue run on
    // the next turn, so other sources of the loop get their share.
    void drain()
    {
        std::deque<QueueItem> batch;
        {
            std::lock_guard lock(mutex_);
            g_source_set_ready_time(source_, -1);
            if (suspendCount_ > 0) {
                return;
            }
            batch.swap(items_);
        }
        while (!batch.empty()) {
            runItem(batch.front().block, false);
            batch.pop_front();
            std::lock_guard lock(mutex_);
            if (suspendCount_ > 0 && !batch.empty()) {
                // A block suspended the queue: the rest waits, in order, for resume().
                items_.insert(
                    items_.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
                return;
            }
        }
        std::lock_guard lock(mutex_);
        if (!items_.empty() && suspendCount_ == 0) {
            g_source_set_ready_time(source_, 0);
        }
    }

    GSource* source_ = nullptr; // lives as long as the process
};

} // namespace

std::shared_ptr<QueueImpl> makeMainQueueImpl()
{
    return std::make_shared<MainQueueImpl>();
}

} // namespace platform::detail

namespace platform {

namespace {

// The holds kept and the work they hold back, in the order it came to run.
struct IdleHolds {
    std::mutex mutex;
    int count = 0;
    std::vector<Block> held;
};

IdleHolds& idleHolds()
{
    static NoDestructor<IdleHolds> holds;
    return *holds;
}

// Queued for an idle turn; held back instead of run when a hold is kept by then (work queued
// before a window showed waits for its first frame too).
void queueWhenIdle(Block block)
{
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) -> gboolean {
            auto& block = *static_cast<Block*>(data);
            {
                auto& holds = idleHolds();
                std::lock_guard lock(holds.mutex);
                if (holds.count > 0) {
                    holds.held.push_back(std::move(block));
                    return G_SOURCE_REMOVE;
                }
            }
            block();
            return G_SOURCE_REMOVE;
        },
        std::make_unique<Block>(std::move(block)).release(), [](gpointer data) { delete static_cast<Block*>(data); });
}

// One hold: let go once, by its token or by its time limit.
struct IdleHold {
    std::atomic<bool> released{false};

    void release()
    {
        if (released.exchange(true))
            return;
        auto& holds = idleHolds();
        std::vector<Block> freed;
        {
            std::lock_guard lock(holds.mutex);
            if (--holds.count == 0)
                freed.swap(holds.held);
        }
        for (auto& block : freed)
            queueWhenIdle(std::move(block));
    }
};

} // namespace

void runOnMainWhenIdle(Block block)
{
    queueWhenIdle(std::move(block));
}

std::shared_ptr<void> holdIdleWork(unsigned limitMilliseconds)
{
    auto hold = std::make_shared<IdleHold>();
    {
        auto& holds = idleHolds();
        std::lock_guard lock(holds.mutex);
        ++holds.count;
    }
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, limitMilliseconds,
        [](gpointer data) -> gboolean {
            (*static_cast<std::shared_ptr<IdleHold>*>(data))->release();
            return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<IdleHold>(hold), [](gpointer data) { delete static_cast<std::shared_ptr<IdleHold>*>(data); });
    return std::shared_ptr<void>(nullptr, [hold](void*) { hold->release(); });
}

} // namespace platform
