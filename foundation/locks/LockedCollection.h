#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/locks/QueueLocks.h"

namespace foundation {

namespace detail {
template <typename T> void describeElement(std::ostream& out, const T& value)
{
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        out << '"' << std::string_view(value) << '"';
    } else if constexpr (requires { out << value; }) {
        out << value;
    } else {
        out << "<value>";
    }
}
} // namespace detail

// A list whose single reads and writes go through a lock. Copies share the lock
// but own their elements. Compound operations (read-modify-write, iteration)
// are not atomic as a whole: each step takes the lock on its own.
template <typename T> class LockedCollection {
public:
    LockedCollection()
        : lock_(std::make_shared<SerialLock>("<lockedCollection.lock>"))
    {
    }
    LockedCollection(std::initializer_list<T> elements)
        : LockedCollection()
    {
        // Not shared yet: no lock needed.
        for (const auto& element : elements) {
            storage_.push_back(element);
        }
    }

    std::size_t startIndex() const { return 0; }
    std::size_t endIndex() const
    {
        return lock_->read([&] { return storage_.size(); });
    }
    std::size_t count() const { return endIndex(); }
    bool isEmpty() const { return endIndex() == 0; }

    T operator[](std::size_t index) const
    {
        return lock_->read([&] {
            checkIndex(index);
            return storage_[index];
        });
    }

    void set(std::size_t index, T value)
    {
        lock_->write([&] {
            checkIndex(index);
            storage_[index] = std::move(value);
        });
    }

    // Two lock operations: a read of the element and a write of the changed copy.
    template <typename F> void modify(std::size_t index, F&& change)
    {
        T copy = (*this)[index];
        std::forward<F>(change)(copy);
        set(index, std::move(copy));
    }

    void replaceSubrange(std::size_t first, std::size_t last, const std::vector<T>& replacement)
    {
        lock_->write([&] {
            if (first > last || last > storage_.size()) {
                outOfRange(last);
            }
            auto begin = storage_.begin() + static_cast<std::ptrdiff_t>(first);
            storage_.erase(begin, storage_.begin() + static_cast<std::ptrdiff_t>(last));
            storage_.insert(
                storage_.begin() + static_cast<std::ptrdiff_t>(first), replacement.begin(), replacement.end());
        });
    }

    void append(T value)
    {
        std::size_t end = endIndex();
        replaceSubrange(end, end, {std::move(value)});
    }
    void insert(T value, std::size_t at) { replaceSubrange(at, at, {std::move(value)}); }
    T remove(std::size_t at)
    {
        T removed = (*this)[at];
        replaceSubrange(at, at + 1, {});
        return removed;
    }
    void removeAll() { replaceSubrange(0, endIndex(), {}); }
    void reserveCapacity(std::size_t) { }

    // A copy of the elements, taken in one locked read; iterate over this.
    std::vector<T> snapshot() const
    {
        return lock_->read([&] { return storage_; });
    }

    // The text of the element list ("[1, 2, 3]"), read without the lock.
    std::string description() const
    {
        std::ostringstream out;
        out << '[';
        for (std::size_t i = 0; i < storage_.size(); ++i) {
            if (i > 0) {
                out << ", ";
            }
            detail::describeElement(out, storage_[i]);
        }
        out << ']';
        return out.str();
    }

    const SynchronousWriteLock& lock() const { return *lock_; }

private:
    void checkIndex(std::size_t index) const
    {
        if (index >= storage_.size()) {
            outOfRange(index);
        }
    }
    [[noreturn]] static void outOfRange(std::size_t index)
    {
        std::fprintf(stderr, "LockedCollection: index %zu out of range\n", index);
        std::abort();
    }

    std::shared_ptr<SynchronousWriteLock> lock_;
    std::vector<T> storage_;
};

} // namespace foundation
