#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace vitrane::webbridge {

// A weak reference that one thread sets and clears while others read it: the slot never keeps
// its object alive, and an object released by its owner reads as absent at once. A reader gets
// a strong reference, so the object stays alive while the reader uses it.
template <typename T> class WeakSlot {
public:
    std::shared_ptr<T> get() const
    {
        std::lock_guard lock(mutex_);
        return object_.lock();
    }

    void set(const std::shared_ptr<T>& object)
    {
        std::weak_ptr<T> replaced;
        {
            std::lock_guard lock(mutex_);
            replaced = std::exchange(object_, object);
        }
    }

private:
    mutable std::mutex mutex_;
    std::weak_ptr<T> object_;
};

} // namespace vitrane::webbridge
