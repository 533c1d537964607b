#include "platform/dispatch/DispatchSourceTimer.h"

#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/detail/QueueImpl.h"
#include "platform/dispatch/detail/SourceState.h"
#include "platform/dispatch/detail/TimerScheduler.h"

namespace platform {
namespace detail {

struct TimerSourceImpl : SourceState, std::enable_shared_from_this<TimerSourceImpl> {
    using SourceState::SourceState;

    DispatchTime deadline = DispatchTime::distantFuture();
    std::optional<std::chrono::nanoseconds> interval;
    std::uint64_t token = 0; // pending scheduler entry, 0 when none
    // Bumped whenever the pending entry is replaced or withdrawn: an entry that
    // was already taken out for firing when that happened is stale.
    std::uint64_t generation = 0;
    bool fireQueued = false; // a handler run waits on the queue: further firings merge into it
    bool firePending = false; // came due while suspended

    // Called with the lock held.
    void resumed()
    {
        if (std::exchange(firePending, false)) {
            queueFire();
        }
        arm();
    }

    void withdraw() { disarm(); }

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
    detail::setEventHandler(*impl_, std::move(handler));
}

void DispatchSourceTimer::setCancelHandler(Block handler) const
{
    detail::setCancelHandler(*impl_, std::move(handler));
}

void DispatchSourceTimer::activate() const
{
    detail::activate(*impl_);
}

void DispatchSourceTimer::resume() const
{
    detail::resume(*impl_, "timer source");
}

void DispatchSourceTimer::suspend() const
{
    detail::suspend(*impl_);
}

void DispatchSourceTimer::cancel() const
{
    detail::cancel(*impl_);
}

bool DispatchSourceTimer::isCancelled() const
{
    return detail::isCancelled(*impl_);
}

} // namespace platform
