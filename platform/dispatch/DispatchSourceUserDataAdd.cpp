#include "platform/dispatch/DispatchSourceUserDataAdd.h"

#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/detail/QueueImpl.h"

namespace platform {
namespace detail {

struct UserDataAddImpl : std::enable_shared_from_this<UserDataAddImpl> {
    explicit UserDataAddImpl(DispatchQueue q)
        : queue(std::move(q))
    {
    }

    DispatchQueue queue;
    std::mutex mutex;
    Block handler;
    Block cancelHandler;
    std::uint64_t pending = 0;
    std::uint64_t delivered = 0;
    bool scheduled = false;
    bool inactive = true;
    int suspendCount = 1; // the inactive state counts as one suspension
    bool cancelled = false;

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
    std::lock_guard lock(impl_->mutex);
    impl_->handler = std::move(handler);
}

void DispatchSourceUserDataAdd::setCancelHandler(Block handler) const
{
    std::lock_guard lock(impl_->mutex);
    impl_->cancelHandler = std::move(handler);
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
    std::lock_guard lock(impl_->mutex);
    if (impl_->inactive) {
        impl_->inactive = false;
        --impl_->suspendCount;
        impl_->scheduleIfNeeded();
    }
}

void DispatchSourceUserDataAdd::resume() const
{
    std::lock_guard lock(impl_->mutex);
    if (impl_->inactive) {
        impl_->inactive = false;
    }
    if (impl_->suspendCount <= 0) {
        detail::fatal("resume of a dispatch source that is not suspended");
    }
    --impl_->suspendCount;
    impl_->scheduleIfNeeded();
}

void DispatchSourceUserDataAdd::suspend() const
{
    std::lock_guard lock(impl_->mutex);
    ++impl_->suspendCount;
}

void DispatchSourceUserDataAdd::cancel() const
{
    Block cancelHandler;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->cancelled) {
            return;
        }
        impl_->cancelled = true;
        impl_->handler = nullptr;
        cancelHandler = std::move(impl_->cancelHandler);
    }
    if (cancelHandler) {
        impl_->queue.async(std::move(cancelHandler));
    }
}

bool DispatchSourceUserDataAdd::isCancelled() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->cancelled;
}

} // namespace platform
