#include "platform/dispatch/DispatchSourceUserDataAdd.h"

#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/detail/QueueImpl.h"
#include "platform/dispatch/detail/SourceState.h"

namespace platform {
namespace detail {

struct UserDataAddImpl : SourceState, std::enable_shared_from_this<UserDataAddImpl> {
    using SourceState::SourceState;

    std::uint64_t pending = 0;
    std::uint64_t delivered = 0;
    bool scheduled = false;

    // Called with the lock held.
    void resumed() { scheduleIfNeeded(); }
    void withdraw() { }

    // Called with the lock held.
    void scheduleIfNeeded()
    {
        if (scheduled || cancelled || suspendCount > 0 || pending == 0) {
            return;
        }
        scheduled = true;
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
            scheduled = false;
            if (cancelled || suspendCount > 0) {
                return;
            }
            delivered = pending;
            pending = 0;
            run = handler;
        }
        if (run) {
            run();
        }
    }
};

} // namespace detail

DispatchSourceUserDataAdd::DispatchSourceUserDataAdd(const DispatchQueue& queue)
    : impl_(std::make_shared<detail::UserDataAddImpl>(queue))
{
}

void DispatchSourceUserDataAdd::setEventHandler(Block handler) const
{
    detail::setEventHandler(*impl_, std::move(handler));
}

void DispatchSourceUserDataAdd::setCancelHandler(Block handler) const
{
    detail::setCancelHandler(*impl_, std::move(handler));
}

void DispatchSourceUserDataAdd::add(std::uint64_t value) const
{
    std::lock_guard lock(impl_->mutex);
    if (impl_->cancelled) {
        return;
    }
    impl_->pending += value;
    impl_->scheduleIfNeeded();
}

std::uint64_t DispatchSourceUserDataAdd::data() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->delivered;
}

void DispatchSourceUserDataAdd::activate() const
{
    detail::activate(*impl_);
}

void DispatchSourceUserDataAdd::resume() const
{
    detail::resume(*impl_, "dispatch source");
}

void DispatchSourceUserDataAdd::suspend() const
{
    detail::suspend(*impl_);
}

void DispatchSourceUserDataAdd::cancel() const
{
    detail::cancel(*impl_);
}

bool DispatchSourceUserDataAdd::isCancelled() const
{
    return detail::isCancelled(*impl_);
}

} // namespace platform
