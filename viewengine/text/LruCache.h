#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace vitrane::ui {

// A thread-safe cache that keeps the most recently used entries, at most `capacity` of them, so a
// process that runs for months does not grow it without end.
template <typename Key, typename Value> class LruCache {
public:
    explicit LruCache(std::size_t capacity)
        : capacity_(capacity)
    {
    }

    std::optional<Value> find(const Key& key)
    {
        std::lock_guard lock(mutex_);
        const auto found = index_.find(key);
        if (found == index_.end())
            return std::nullopt;
        order_.splice(order_.begin(), order_, found->second);
        return found->second->second;
    }

    void insert(const Key& key, Value value)
    {
        std::lock_guard lock(mutex_);
        if (const auto found = index_.find(key); found != index_.end()) {
            found->second->second = std::move(value);
            order_.splice(order_.begin(), order_, found->second);
            return;
        }
        order_.emplace_front(key, std::move(value));
        index_.emplace(key, order_.begin());
        if (order_.size() > capacity_) {
            index_.erase(order_.back().first);
            order_.pop_back();
        }
    }

    std::size_t size() const
    {
        std::lock_guard lock(mutex_);
        return order_.size();
    }

private:
    using Entry = std::pair<Key, Value>;
    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::list<Entry> order_;
    std::map<Key, typename std::list<Entry>::iterator> index_;
};

} // namespace vitrane::ui
