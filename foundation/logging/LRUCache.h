#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace foundation::logging {

// Keeps the values of the most recently used keys. Keys are shared objects
// compared by identity (two equal objects are two keys) and held strongly
// until evicted. A store beyond the size limit evicts the least recently used
// key; a lookup hit makes its key the most recently used. Meant for small
// limits (a formatter keeps 16): lookups scan the keys, and the nodes and
// their values are reused, so a store into a full cache allocates nothing
// when the new value fits the evicted one's storage.
template <typename Key, typename Value> class LRUCache {
public:
    using KeyPtr = std::shared_ptr<const Key>;

    explicit LRUCache(std::size_t sizeLimit)
        : sizeLimit_(sizeLimit)
    {
        nodes_.reserve(sizeLimit);
        keyPointers_.reserve(sizeLimit);
    }

    std::size_t sizeLimit() const { return sizeLimit_; }
    std::size_t count() const { return count_; }

    // The key's value, made the most recently used; null when absent. The
    // pointer is valid until the cache next changes.
    Value* value(const KeyPtr& key)
    {
        int index = find(key.get());
        if (index < 0) {
            return nullptr;
        }
        moveToFront(index);
        return &nodes_[static_cast<std::size_t>(index)].value;
    }

    // Stores the value as the most recently used, then evicts the least
    // recently used key when more than sizeLimit are held.
    template <typename V> void setValue(V&& value, const KeyPtr& key)
    {
        int index = find(key.get());
        if (index >= 0) {
            unlink(index);
        } else if (sizeLimit_ == 0) {
            return;
        } else if (count_ < nodes_.size()) {
            index = free_;
            free_ = nodes_[static_cast<std::size_t>(index)].next;
        } else if (nodes_.size() < sizeLimit_) {
            nodes_.emplace_back();
            keyPointers_.push_back(nullptr);
            index = static_cast<int>(nodes_.size() - 1);
        } else {
            // Full: the least recently used node takes the new key.
            index = tail_;
            unlink(index);
        }
        auto& node = nodes_[static_cast<std::size_t>(index)];
        node.key = key;
        keyPointers_[static_cast<std::size_t>(index)] = key.get();
        node.value = std::forward<V>(value);
        linkAtFront(index);
    }

    void removeValue(const KeyPtr& key)
    {
        int index = find(key.get());
        if (index < 0) {
            return;
        }
        unlink(index);
        auto& node = nodes_[static_cast<std::size_t>(index)];
        node.key.reset();
        keyPointers_[static_cast<std::size_t>(index)] = nullptr;
        node.next = free_;
        free_ = index;
    }

    // Keys from the most to the least recently used.
    std::vector<KeyPtr> keys() const
    {
        std::vector<KeyPtr> keys;
        for (int index = head_; index >= 0; index = nodes_[static_cast<std::size_t>(index)].next) {
            keys.push_back(nodes_[static_cast<std::size_t>(index)].key);
        }
        return keys;
    }

private:
    struct Node {
        KeyPtr key;
        Value value{};
        int previous = -1;
        int next = -1;
    };

    int find(const Key* key) const
    {
        if (!key) {
            return -1;
        }
        // A flat scan of the keys: cheaper than walking the list for small limits.
        for (std::size_t index = 0; index < keyPointers_.size(); ++index) {
            if (keyPointers_[index] == key) {
                return static_cast<int>(index);
            }
        }
        return -1;
    }

    void unlink(int index)
    {
        auto& node = nodes_[static_cast<std::size_t>(index)];
        (node.previous >= 0 ? nodes_[static_cast<std::size_t>(node.previous)].next : head_) = node.next;
        (node.next >= 0 ? nodes_[static_cast<std::size_t>(node.next)].previous : tail_) = node.previous;
        node.previous = node.next = -1;
        --count_;
    }

    void linkAtFront(int index)
    {
        auto& node = nodes_[static_cast<std::size_t>(index)];
        node.previous = -1;
        node.next = head_;
        (head_ >= 0 ? nodes_[static_cast<std::size_t>(head_)].previous : tail_) = index;
        head_ = index;
        ++count_;
    }

    void moveToFront(int index)
    {
        if (index != head_) {
            unlink(index);
            linkAtFront(index);
        }
    }

    std::size_t sizeLimit_;
    std::vector<Node> nodes_;
    // The key of each node (null for a free node), side by side for scanning.
    std::vector<const Key*> keyPointers_;
    std::size_t count_ = 0;
    int head_ = -1;
    int tail_ = -1;
    // Nodes freed by removeValue, linked through next.
    int free_ = -1;
};

// An LRUCache for several threads. A lookup reorders the recency list, so
// lookups and stores all take the same lock.
template <typename Key, typename Value> class SynchronizedLRUCache {
public:
    using KeyPtr = typename LRUCache<Key, Value>::KeyPtr;

    explicit SynchronizedLRUCache(std::size_t sizeLimit)
        : cache_(sizeLimit)
    {
    }

    std::size_t sizeLimit() const { return cache_.sizeLimit(); }

    std::optional<Value> value(const KeyPtr& key)
    {
        std::lock_guard lock(mutex_);
        if (Value* value = cache_.value(key)) {
            return *value;
        }
        return std::nullopt;
    }

    // Copies the key's value into out; false when absent.
    bool copyValue(const KeyPtr& key, Value& out)
    {
        std::lock_guard lock(mutex_);
        if (Value* value = cache_.value(key)) {
            out = *value;
            return true;
        }
        return false;
    }

    // Appends the key's value to out (a text); false when absent.
    template <typename Out> bool appendValue(const KeyPtr& key, Out& out)
    {
        std::lock_guard lock(mutex_);
        if (Value* value = cache_.value(key)) {
            out += *value;
            return true;
        }
        return false;
    }

    template <typename V> void setValue(V&& value, const KeyPtr& key)
    {
        std::lock_guard lock(mutex_);
        cache_.setValue(std::forward<V>(value), key);
    }

    void removeValue(const KeyPtr& key)
    {
        std::lock_guard lock(mutex_);
        cache_.removeValue(key);
    }

    std::vector<KeyPtr> keys() const
    {
        std::lock_guard lock(mutex_);
        return cache_.keys();
    }

private:
    mutable std::mutex mutex_;
    LRUCache<Key, Value> cache_;
};

} // namespace foundation::logging
