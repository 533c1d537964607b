#include "platform/dispatch/DispatchSemaphore.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "platform/time/Clock.h"

namespace platform {
namespace detail {

struct SemaphoreImpl {
    std::mutex mutex;
    std::condition_variable available;
    long value;
    long waiters = 0;
};

} // namespace detail

DispatchSemaphore::DispatchSemaphore(long value)
    : impl_(std::make_shared<detail::SemaphoreImpl>())
{
    impl_->value = value;
}

bool DispatchSemaphore::signal() const
{
    std::lock_guard lock(impl_->mutex);
    ++impl_->value;
    bool woke = impl_->waiters > 0;
    impl_->available.notify_one();
    return woke;
}

bool DispatchSemaphore::wait(DispatchTime deadline) const
{
    std::unique_lock lock(impl_->mutex);
    ++impl_->waiters;
    auto ready = [&] { return impl_->value > 0; };
    bool acquired;
    if (deadline.isDistantFuture()) {
        impl_->available.wait(lock, ready);
        acquired = true;
    } else {
        auto remaining = deadline.uptime() - Clock::current().uptime();
        acquired = impl_->available.wait_for(lock, std::max(remaining, std::chrono::nanoseconds(0)), ready);
    }
    --impl_->waiters;
    if (acquired) {
        --impl_->value;
    }
    return acquired;
}

} // namespace platform
