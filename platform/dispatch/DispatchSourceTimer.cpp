#include "platform/dispatch/DispatchSourceTimer.h"

#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/detail/QueueImpl.h"
#include "platform/dispatch/detail/TimerScheduler.h"

namespace platform {
namespace detail {

struct TimerSourceImpl : std::enable_shared_from_this<TimerSourceImpl> {
    explicit TimerSourceImpl(DispatchQueue q)
        : queue(std::move(q))
    {
    }

    DispatchQueue queue;
    std::mutex mutex;
    Block handler;
    Block cancelHandler;
    DispatchTime deadline = DispatchTime::distantFuture();
    std::optional<std::chrono::nanoseconds> interval;
    std::uint64_t token = 0; // pending scheduler entry, 0 when none
    // Bumped whenever the pending entry is replaced or withdrawn: an entry that
    // was already taken out for firing when that happened is stale.
    std::uint64_t generation = 0;
    bool fireQueued = false; // a handler run waits on the queue: further firings merge into it
    bool inactive = true;
    int suspendCount = 1;
    bool cancelled = false;
    bool firePending = false; // came due while suspended

    // Called with the lock held.
    void arm()
    {
        disarm();
        if (cancelled || suspendCount > 0 || deadline.isDistantFuture()) {
            return;
        }
        if (deadline <= DispatchTime::now()) {
            // Already due: fire now. Waiting for the clock would wait forever
            // under a manual clock that nobody moves again.
            passDeadline();
            arm();
            queueFire();
            return;
        }
        token = TimerScheduler::shared().schedule(deadline, [weak = weak_from_this(), armed = generation] {
            if (auto self = weak.lock()) {
                self->due(armed);
            }
        });
    }

    void disarm()
    {
        ++generation;
        if (token != 0) {
            TimerScheduler::shared().cancel(token);
            token = 0;
        }
    }

    void due(std::uint64_t armed)
    {
        std::lock_guard lock(mutex);
        if (armed != generation || cancelled) {
            return; // rescheduled or withdrawn after this entry was taken out
        }
        token = 0;
        passDeadline();
        arm();
        queueFire();
    }

    // Called with the lock held, when the deadline came: the next deadline of
    // a repeating timer (missed intervals coalesce into this one firing), else none.
    void passDeadline()
    {
        if (interval && *interval > std::chrono::nanoseconds(0)) {
            DispatchTime now = DispatchTime::now();
            do {
                deadline = deadline + *interval;
            } while (deadline <= now && !deadline.isDistantFuture());
        } else {
            deadline = DispatchTime::distantFuture();
        }
    }

    // Called with the lock held.
    void queueFire()
    {
        if (fireQueued) {
            return;
        }
        fireQueued = true;
        queue.async([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->fire();
            }
        });
    }

    void fire()
    {
        Block run;
        {
            std::lock_guard lock(mutex);
            fireQueued = false;
            if (cancelled) {
                return;
            }
            if (suspendCount > 0) {
                firePending = true;
                return;
            }
            run = handler;
        }
        if (run) {
            run();
        }
    }
};

} // namespace detail

DispatchSourceTimer::DispatchSourceTimer(const DispatchQueue& queue)
    : impl_(std::make_shared<detail::TimerSourceImpl>(queue))
{
}

void DispatchSourceTimer::schedule(DispatchTime deadline, std::optional<std::chrono::nanoseconds> repeating) const
{
    std::lock_guard lock(impl_->mutex);
    impl_->deadline = deadline;
    impl_->interval = repeating;
    impl_->arm();
}

void DispatchSourceTimer::setEventHandler(Block handler) const
{
    std::lock_guard lock(impl_->mutex);
    impl_->handler = std::move(handler);
}

void DispatchSourceTimer::setCancelHandler(Block handler) const
{
    std::lock_guard lock(impl_->mutex);
    impl_->cancelHandler = std::move(handler);
}

void DispatchSourceTimer::activate() const
{
    std::lock_guard lock(impl_->mutex);
    if (impl_->inactive) {
        impl_->inactive = false;
        --impl_->suspendCount;
        impl_->arm();
    }
}

void DispatchSourceTimer::resume() const
{
    std::lock_guard lock(impl_->mutex);
    impl_->inactive = false;
    if (impl_->suspendCount <= 0) {
        detail::fatal("resume of a timer source that is not suspended");
    }
    if (--impl_->suspendCount == 0) {
        if (std::exchange(impl_->firePending, false)) {
            impl_->queueFire();
        }
        impl_->arm();
    }
}

void DispatchSourceTimer::suspend() const
{
    std::lock_guard lock(impl_->mutex);
    ++impl_->suspendCount;
}

void DispatchSourceTimer::cancel() const
{
    Block cancelHandler;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->cancelled) {
            return;
        }
        impl_->cancelled = true;
        impl_->disarm();
        impl_->handler = nullptr;
        cancelHandler = std::move(impl_->cancelHandler);
    }
    if (cancelHandler) {
        impl_->queue.async(std::move(cancelHandler));
    }
}

bool DispatchSourceTimer::isCancelled() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->cancelled;
}

} // namespace platform
