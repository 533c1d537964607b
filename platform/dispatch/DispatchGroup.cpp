#include "platform/dispatch/DispatchGroup.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/detail/QueueImpl.h"
#include "platform/time/Clock.h"

namespace platform {
namespace detail {

struct GroupImpl {
    std::mutex mutex;
    std::condition_variable empty;
    long count = 0;
    std::vector<std::pair<DispatchQueue, Block>> notifications;
};

// Waits on a condition until a DispatchTime deadline of the clock in force.
template <typename Predicate>
bool waitUntil(
    std::condition_variable& condition, std::unique_lock<std::mutex>& lock, DispatchTime deadline, Predicate predicate)
{
    if (deadline.isDistantFuture()) {
        condition.wait(lock, predicate);
        return true;
    }
    auto remaining = deadline.uptime() - Clock::current().uptime();
    return condition.wait_for(lock, std::max(remaining, std::chrono::nanoseconds(0)), predicate);
}

} // namespace detail

DispatchGroup::DispatchGroup()
    : impl_(std::make_shared<detail::GroupImpl>())
{
}

void DispatchGroup::enter() const
{
    std::lock_guard lock(impl_->mutex);
    ++impl_->count;
}

void DispatchGroup::leave() const
{
    std::vector<std::pair<DispatchQueue, Block>> fire;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->count <= 0) {
            detail::fatal("unbalanced call to DispatchGroup::leave()");
        }
        if (--impl_->count > 0) {
            return;
        }
        fire.swap(impl_->notifications);
        impl_->empty.notify_all();
    }
    for (auto& [queue, block] : fire) {
        queue.async(std::move(block));
    }
}

void DispatchGroup::notify(const DispatchQueue& queue, Block block) const
{
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->count > 0) {
            impl_->notifications.emplace_back(queue, std::move(block));
            return;
        }
    }
    queue.async(std::move(block));
}

bool DispatchGroup::wait(DispatchTime deadline) const
{
    std::unique_lock lock(impl_->mutex);
    return detail::waitUntil(impl_->empty, lock, deadline, [&] { return impl_->count == 0; });
}

void DispatchGroup::async(const DispatchQueue& queue, Block block) const
{
    enter();
    queue.async([group = *this, block = std::move(block)] {
        struct Leave {
            const DispatchGroup& group;
            ~Leave() { group.leave(); }
        } leave{group};
        block();
    });
}

} // namespace platform
