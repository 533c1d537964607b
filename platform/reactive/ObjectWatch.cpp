#include "platform/reactive/ObjectWatch.h"

#include <array>
#include <cstdint>
#include <utility>

namespace platform::detail {

std::mutex& WatchList::lock() const
{
    // Lists lock one of these by their address: a list's own lock would be the largest part of it.
    // (Lists lie a hundred bytes or more apart: the address's low bits tell none apart.)
    static std::array<std::mutex, 64> locks;
    return locks[(reinterpret_cast<std::uintptr_t>(this) >> 7) % locks.size()];
}

WatchList::Entry& WatchList::at(std::uint32_t slot)
{
    return slot < inlineEntries ? few_[slot] : more_->entries[slot - inlineEntries];
}

std::uint32_t WatchList::add(std::weak_ptr<void> target, Notify notify)
{
    std::lock_guard held(lock());
    std::uint32_t slot = 0;
    while (slot < inlineEntries && few_[slot].notify) {
        ++slot;
    }
    if (slot == inlineEntries) {
        if (!more_) {
            more_ = std::make_unique<More>();
        }
        if (!more_->free.empty()) {
            slot = more_->free.back();
            more_->free.pop_back();
        } else {
            slot = inlineEntries + static_cast<std::uint32_t>(more_->entries.size());
            more_->entries.emplace_back();
        }
    }
    at(slot) = {std::move(target), notify};
    count_.fetch_add(1, std::memory_order_release);
    return slot;
}

void WatchList::remove(std::uint32_t slot)
{
    // Released after unlocking: the last reference to a target may end a whole view.
    std::weak_ptr<void> released;
    std::lock_guard held(lock());
    if (slot >= inlineEntries && (!more_ || slot - inlineEntries >= more_->entries.size())) {
        return;
    }
    Entry& entry = at(slot);
    if (!entry.notify) {
        return;
    }
    released = std::move(entry.target);
    entry.notify = nullptr;
    if (slot >= inlineEntries) {
        if (slot - inlineEntries + 1 == more_->entries.size()) {
            more_->entries.pop_back();
        } else {
            more_->free.push_back(slot);
        }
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
        std::lock_guard held(lock());
        live.reserve(count_.load(std::memory_order_relaxed));
        const auto take = [&](const Entry& entry) {
            if (!entry.notify) {
                return;
            }
            if (auto target = entry.target.lock()) {
                live.emplace_back(std::move(target), entry.notify);
            }
        };
        for (const auto& entry : few_) {
            take(entry);
        }
        if (more_) {
            for (const auto& entry : more_->entries) {
                take(entry);
            }
        }
    }
    for (const auto& [target, notify] : live) {
        notify(target);
    }
}

} // namespace platform::detail
