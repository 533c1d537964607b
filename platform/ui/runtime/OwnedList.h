#pragma once

// The children of an element: a list of owned pointers that holds one in place. Most elements of
// a page have exactly one child (modifiers and components wrap their content), so the list keeps
// a single child without a block of its own, and then a walk down the tree reads it from the
// element itself. It grows into a block as a vector does. Internal to platform/ui.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>

namespace platform::ui {

template <typename T> class OwnedList {
public:
    using value_type = std::unique_ptr<T>;
    using iterator = value_type*;
    using const_iterator = const value_type*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    OwnedList() noexcept
        : one_()
    {
    }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    OwnedList(OwnedList&& other) noexcept { take(std::move(other)); }
    OwnedList& operator=(OwnedList&& other) noexcept
    {
        if (this != &other) {
            release();
            take(std::move(other));
        }
        return *this;
    }
    ~OwnedList() { release(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return room_ == 0 ? 1 : room_; }

    value_type* data() { return room_ == 0 ? &one_ : many_; }
    const value_type* data() const { return room_ == 0 ? &one_ : many_; }
    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    value_type& operator[](std::size_t index)
    {
        assert(index < size_);
        return data()[index];
    }
    const value_type& operator[](std::size_t index) const
    {
        assert(index < size_);
        return data()[index];
    }
    value_type& front() { return (*this)[0]; }
    const value_type& front() const { return (*this)[0]; }
    value_type& back() { return (*this)[size_ - 1]; }
    const value_type& back() const { return (*this)[size_ - 1]; }

    void reserve(std::size_t count)
    {
        if (count > capacity()) {
            regrow(count);
        }
    }
    void push_back(value_type child)
    {
        if (size_ == capacity()) {
            regrow(capacity() * 2);
        }
        data()[size_++] = std::move(child);
    }
    value_type& emplace_back(value_type child)
    {
        push_back(std::move(child));
        return back();
    }
    void pop_back()
    {
        assert(size_ > 0);
        data()[--size_].reset();
    }
    // New places hold no child.
    void resize(std::size_t count)
    {
        reserve(count);
        while (size_ > count) {
            pop_back();
        }
        size_ = static_cast<std::uint32_t>(count);
    }
    // Lets go of the children in order; the room stays.
    void clear()
    {
        for (std::size_t i = 0; i < size_; ++i) {
            data()[i].reset();
        }
        size_ = 0;
    }
    iterator insert(const_iterator position, value_type child)
    {
        const auto index = static_cast<std::size_t>(position - begin());
        if (size_ == capacity()) {
            regrow(capacity() * 2);
        }
        value_type* at = data() + index;
        std::move_backward(at, end(), end() + 1);
        *at = std::move(child);
        ++size_;
        return at;
    }
    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        const auto from = static_cast<std::size_t>(first - begin());
        const auto count = static_cast<std::size_t>(last - first);
        value_type* at = data() + from;
        std::move(at + count, end(), at);
        for (std::size_t i = 0; i < count; ++i) {
            pop_back();
        }
        return at;
    }

private:
    // A block of `room` places, every place holding a child or none; the children move there.
    void regrow(std::size_t room)
    {
        auto* block = new value_type[room];
        std::move(begin(), end(), block);
        const std::uint32_t count = size_;
        release();
        std::destroy_at(&one_);
        many_ = block;
        room_ = static_cast<std::uint32_t>(room);
        size_ = count;
    }
    // Lets go of the children in order and of the block; leaves the list empty, in place.
    void release()
    {
        clear();
        if (room_ != 0) {
            delete[] many_;
            room_ = 0;
            std::construct_at(&one_);
        }
    }
    void take(OwnedList&& other)
    {
        if (other.room_ == 0) {
            std::construct_at(&one_, std::move(other.one_));
        } else {
            many_ = other.many_;
            std::construct_at(&other.one_);
        }
        size_ = std::exchange(other.size_, 0);
        room_ = std::exchange(other.room_, 0);
    }

    // `one_` while `room_` is 0 (the one place, holding a child or none), else `many_`.
    union {
        value_type one_;
        value_type* many_;
    };
    std::uint32_t size_ = 0;
    std::uint32_t room_ = 0;
};

} // namespace platform::ui
