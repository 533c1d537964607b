#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/detail/QueueImpl.h"
#include "platform/dispatch/detail/ThreadPool.h"
#include "platform/dispatch/detail/TimerScheduler.h"
#include "platform/support/NoDestructor.h"

namespace platform {
namespace detail {
namespace {

// Static initialisation runs on the process's main thread.
const std::thread::id mainThreadId = std::this_thread::get_id();

// How many blocks a serial queue runs before giving its worker back to the
// pool, so one busy queue cannot hold a thread forever.
constexpr int kSerialBatch = 64;

struct ScopeEntry {
    const QueueImpl* queue;
    bool barrier;
};
thread_local std::vector<ScopeEntry> currentQueues;

// The processors the process may run on (its affinity, as taskset or a container's cpuset leave
// it), not every processor of the machine: more workers than that only take turns.
unsigned usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

void fatal(const std::string& message)
{
    std::fprintf(stderr, "dispatch: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

void SyncWaiter::release()
{
    std::lock_guard lock(mutex);
    released = true;
    condition.notify_one();
}

void SyncWaiter::waitForRelease()
{
    std::unique_lock lock(mutex);
    condition.wait(lock, [&] { return released; });
}

CurrentQueueScope::CurrentQueueScope(const QueueImpl* queue, bool barrier)
{
    currentQueues.push_back({queue, barrier});
}

CurrentQueueScope::~CurrentQueueScope()
{
    currentQueues.pop_back();
}

bool CurrentQueueScope::contains(const QueueImpl* queue, bool* inBarrier)
{
    for (auto it = currentQueues.rbegin(); it != currentQueues.rend(); ++it) {
        if (it->queue == queue) {
            if (inBarrier) {
                *inBarrier = it->barrier;
            }
            return true;
        }
    }
    return false;
}

QueueImpl::QueueImpl(std::string label, DispatchQueue::Kind kind, QoS qos, bool initiallyInactive)
    : label_(std::move(label))
    , kind_(kind)
    , qos_(qos)
    , suspendCount_(initiallyInactive ? 1 : 0)
    , inactive_(initiallyInactive)
{
}

bool QueueImpl::isCurrent() const
{
    return CurrentQueueScope::contains(this);
}

void QueueImpl::enqueue(QueueItem item)
{
    std::unique_lock lock(mutex_);
    items_.push_back(std::move(item));
    pump(lock);
}

void QueueImpl::pump(std::unique_lock<std::mutex>& lock)
{
    if (suspendCount_ > 0) {
        return;
    }
    if (kind_ == DispatchQueue::Kind::serial) {
        if (!busy_ && !items_.empty()) {
            busy_ = true;
            ThreadPool::shared().submit([self = shared_from_this()] { self->drainSerial(); });
        }
        return;
    }
    std::vector<SyncWaiter*> release;
    while (!items_.empty() && !barrierRunning_) {
        QueueItem& head = items_.front();
        if (head.barrier) {
            if (running_ > 0) {
                break;
            }
            barrierRunning_ = true;
        } else {
            ++running_;
        }
        QueueItem item = std::move(head);
        items_.pop_front();
        if (item.sync) {
            release.push_back(item.sync);
        } else {
            ThreadPool::shared().submit(
                [self = shared_from_this(), block = std::move(item.block), barrier = item.barrier]() mutable {
                    self->runItem(block, barrier);
                    self->complete(barrier);
                });
        }
    }
    if (!release.empty()) {
        lock.unlock();
        for (auto* waiter : release) {
            waiter->release();
        }
        lock.lock();
    }
}

void QueueImpl::complete(bool barrier)
{
    std::unique_lock lock(mutex_);
    if (kind_ == DispatchQueue::Kind::serial) {
        busy_ = false;
    } else if (barrier) {
        barrierRunning_ = false;
    } else {
        --running_;
    }
    pump(lock);
}

void QueueImpl::runItem(Block& block, bool barrier)
{
    CurrentQueueScope scope(this, barrier || kind_ == DispatchQueue::Kind::serial);
    block();
}

void QueueImpl::drainSerial()
{
    for (int ran = 0;; ++ran) {
        std::unique_lock lock(mutex_);
        if (items_.empty() || suspendCount_ > 0) {
            busy_ = false;
            return;
        }
        if (ran == kSerialBatch) {
            lock.unlock();
            ThreadPool::shared().submit([self = shared_from_this()] { self->drainSerial(); });
            return;
        }
        QueueItem item = std::move(items_.front());
        items_.pop_front();
        lock.unlock();
        if (item.sync) {
            // The queue now belongs to the waiting caller until it completes.
            item.sync->release();
            return;
        }
        runItem(item.block, false);
    }
}

void QueueImpl::checkSyncDeadlock([[maybe_unused]] bool barrier) const
{
#ifndef NDEBUG
    bool inBarrier = false;
    if (!CurrentQueueScope::contains(this, &inBarrier)) {
        return;
    }
    if (kind_ == DispatchQueue::Kind::serial || barrier || inBarrier) {
        fatal("sync onto queue \"" + label_ + "\" from a block running on it would deadlock");
    }
#endif
}

void QueueImpl::sync(const Block& block, bool barrier)
{
    checkSyncDeadlock(barrier);
    bool exclusive = barrier || kind_ == DispatchQueue::Kind::serial;
    SyncWaiter waiter;
    {
        std::unique_lock lock(mutex_);
        bool idle = suspendCount_ == 0 && items_.empty();
        if (kind_ == DispatchQueue::Kind::serial && idle && !busy_) {
            busy_ = true;
            waiter.released = true;
        } else if (kind_ == DispatchQueue::Kind::concurrent && idle && !barrierRunning_
            && (!barrier || running_ == 0)) {
            barrier ? void(barrierRunning_ = true) : void(++running_);
            waiter.released = true;
        } else {
            items_.push_back({nullptr, barrier, &waiter});
            pump(lock);
        }
    }
    waiter.waitForRelease();
    struct Completion {
        QueueImpl* queue;
        bool barrier;
        ~Completion() { queue->complete(barrier); }
    } completion{this, barrier};
    CurrentQueueScope scope(this, exclusive);
    block();
}

void QueueImpl::activate()
{
    std::unique_lock lock(mutex_);
    if (!inactive_) {
        return;
    }
    inactive_ = false;
    --suspendCount_;
    pump(lock);
}

void QueueImpl::suspend()
{
    std::lock_guard lock(mutex_);
    ++suspendCount_;
}

void QueueImpl::resume()
{
    std::unique_lock lock(mutex_);
    if (suspendCount_ - (inactive_ ? 1 : 0) <= 0) {
        fatal("resume of queue \"" + label_ + "\" that is not suspended");
    }
    --suspendCount_;
    pump(lock);
}

} // namespace detail

DispatchQueue DispatchQueue::main()
{
    static NoDestructor<std::shared_ptr<detail::QueueImpl>> impl(detail::makeMainQueueImpl());
    return DispatchQueue(*impl);
}

DispatchQueue DispatchQueue::global(QoS qos)
{
    static NoDestructor<std::array<std::shared_ptr<detail::QueueImpl>, 6>> queues([] {
        std::array<std::shared_ptr<detail::QueueImpl>, 6> made;
        const char* names[] = {"global.unspecified", "global.background", "global.utility", "global.default",
            "global.userInitiated", "global.userInteractive"};
        for (std::size_t i = 0; i < made.size(); ++i) {
            made[i] = std::make_shared<detail::QueueImpl>(names[i], Kind::concurrent, static_cast<QoS>(i), false);
        }
        return made;
    }());
    return DispatchQueue((*queues)[static_cast<std::size_t>(qos)]);
}

DispatchQueue DispatchQueue::serial(std::string label, QoS qos)
{
    return make(Kind::serial, qos, std::move(label), false);
}

DispatchQueue DispatchQueue::concurrent(std::string label, QoS qos)
{
    return make(Kind::concurrent, qos, std::move(label), false);
}

DispatchQueue DispatchQueue::make(std::string label, Attributes attributes)
{
    return make(attributes.kind, attributes.qos, std::move(label), attributes.initiallyInactive);
}

DispatchQueue DispatchQueue::make(Kind kind, QoS qos, std::string label, bool initiallyInactive)
{
    return DispatchQueue(std::make_shared<detail::QueueImpl>(std::move(label), kind, qos, initiallyInactive));
}

const std::string& DispatchQueue::label() const
{
    return impl_->label();
}
DispatchQueue::Kind DispatchQueue::kind() const
{
    return impl_->kind();
}
bool DispatchQueue::isMain() const
{
    return impl_->isMain();
}

void DispatchQueue::async(Block block) const
{
    impl_->enqueue({std::move(block), false, nullptr});
}

void DispatchQueue::async(const DispatchGroup& group, Block block) const
{
    group.async(*this, std::move(block));
}

void DispatchQueue::asyncAfter(DispatchTime deadline, Block block) const
{
    if (deadline <= DispatchTime::now()) {
        async(std::move(block));
        return;
    }
    detail::TimerScheduler::shared().schedule(deadline, [impl = impl_, block = std::move(block)]() mutable {
        impl->enqueue({std::move(block), false, nullptr});
    });
}

void DispatchQueue::asyncAfter(double seconds, Block block) const
{
    asyncAfter(DispatchTime::inSeconds(seconds), std::move(block));
}

void DispatchQueue::barrierAsync(Block block) const
{
    impl_->enqueue({std::move(block), true, nullptr});
}

void DispatchQueue::sync(const Block& block) const
{
    impl_->sync(block, false);
}

void DispatchQueue::barrierSync(const Block& block) const
{
    impl_->sync(block, true);
}

void DispatchQueue::concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& block)
{
    if (iterations == 0) {
        return;
    }
    std::size_t workers = std::min<std::size_t>(iterations, detail::usableProcessors());
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    // Every participant stops taking indices after the first exception; the
    // first one is rethrown once all of them are done with this frame.
    auto work = [&] {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < iterations;) {
                block(i);
            }
        } catch (...) {
            next.store(iterations);
            std::lock_guard lock(failureMutex);
            if (!failure) {
                failure = std::current_exception();
            }
        }
    };
    DispatchGroup group;
    auto queue = global();
    for (std::size_t w = 1; w < workers; ++w) {
        group.async(queue, work);
    }
    work();
    group.wait();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void DispatchQueue::activate() const
{
    impl_->activate();
}
void DispatchQueue::suspend() const
{
    impl_->suspend();
}
void DispatchQueue::resume() const
{
    impl_->resume();
}

bool DispatchQueue::isCurrent() const
{
    return impl_->isMain() ? isMainThread() : impl_->isCurrent();
}

bool DispatchQueue::isMainThread()
{
    return std::this_thread::get_id() == detail::mainThreadId;
}

} // namespace platform
