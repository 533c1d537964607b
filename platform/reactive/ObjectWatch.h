#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace detail {

// The light observers of one source of announcements: an entry is a target held weakly and a
// function to call with it, in a slot that stays its own until it is removed (so removing needs no
// search). Announcing copies the live entries under the lock and calls them after it, so a target
// may add or remove entries from inside its call. Safe from any thread.
//
// A page has one list for each of its thousands of nodes, most with one or two entries: those two
// live in the list itself, and the list locks one of a few locks shared by all lists (a list only
// ever holds its own, and never while it calls a target).
class WatchList : public std::enable_shared_from_this<WatchList> {
public:
    using Notify = void (*)(const std::shared_ptr<void>& target);

    std::uint32_t add(std::weak_ptr<void> target, Notify notify);
    void remove(std::uint32_t slot);
    void announce() const;
    std::size_t count() const { return count_.load(std::memory_order_acquire); }

private:
    struct Entry {
        std::weak_ptr<void> target;
        Notify notify = nullptr;
    };
    static constexpr std::uint32_t inlineEntries = 2;
    // The slots past the first two, and the free ones among them.
    struct More {
        std::vector<Entry> entries;
        std::vector<std::uint32_t> free;
    };
    std::mutex& lock() const;
    Entry& at(std::uint32_t slot);

    Entry few_[inlineEntries];
    std::unique_ptr<More> more_;
    std::atomic<std::uint32_t> count_{0};
};

} // namespace detail

// Keeps one light observer of an observable object or a published property registered while it
// lives (see ObservableObject::watch). Costs an entry in the source's list, nothing of its own:
// views hold them by the thousand. Moving it moves the registration; it may outlive the source.
class ObjectWatch {
public:
    ObjectWatch() = default;
    ObjectWatch(std::shared_ptr<detail::WatchList> list, std::uint32_t slot)
        : list_(std::move(list))
        , slot_(slot)
    {
    }
    ObjectWatch(ObjectWatch&& other) noexcept
        : list_(std::move(other.list_))
        , slot_(other.slot_)
    {
    }
    ObjectWatch& operator=(ObjectWatch&& other) noexcept
    {
        if (this != &other) {
            cancel();
            list_ = std::move(other.list_);
            slot_ = other.slot_;
        }
        return *this;
    }
    ObjectWatch(const ObjectWatch&) = delete;
    ObjectWatch& operator=(const ObjectWatch&) = delete;
    ~ObjectWatch() { cancel(); }

    void cancel()
    {
        if (auto list = std::move(list_)) {
            list->remove(slot_);
        }
    }
    bool isActive() const { return list_ != nullptr; }

private:
    std::shared_ptr<detail::WatchList> list_;
    std::uint32_t slot_ = 0;
};

} // namespace platform
