#include "platform/reactive/ObjectWatch.h"

#include <utility>

namespace platform::detail {

std::uint32_t WatchList::add(std::weak_ptr<void> target, Notify notify)
{
    std::lock_guard lock(mutex_);
    std::uint32_t slot = 0;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    entries_[slot] = {std::move(target), notify};
    count_.fetch_add(1, std::memory_order_release);
    return slot;
}

void WatchList::remove(std::uint32_t slot)
{
    // Released after unlocking: the last reference to a target may end a whole view.
    std::weak_ptr<void> released;
    std::lock_guard lock(mutex_);
    if (slot >= entries_.size() || !entries_[slot].notify) {
        return;
    }
    released = std::move(entries_[slot].target);
    entries_[slot].notify = nullptr;
    if (slot + 1 == entries_.size()) {
        entries_.pop_back();
    } else {
        free_.push_back(slot);
    }
    count_.fetch_sub(1, std::memory_order_release);
}

void WatchList::announce() const
{
    if (count() == 0) {
        return;
    }
    std::vector<std::pair<std::shared_ptr<void>, Notify>> live;
    {
        std::lock_guard lock(mutex_);
        live.reserve(count_.load(std::memory_order_relaxed));
        for (const auto& entry : entries_) {
            if (!entry.notify) {
                continue;
            }
            if (auto target = entry.target.lock()) {
                live.emplace_back(std::move(target), entry.notify);
            }
        }
    }
    for (const auto& [target, notify] : live) {
        notify(target);
    }
}

} // namespace platform::detail
