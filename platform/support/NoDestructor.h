#pragma once

#include <new>
#include <utility>

namespace platform {

// Holds a process-wide object that is never destroyed, for objects that other
// threads may still use while static destructors run.
template <typename T> class NoDestructor {
public:
    template <typename... Args> explicit NoDestructor(Args&&... args)
    {
        ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
    }
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;

    T& operator*() { return *get(); }
    T* operator->() { return get(); }
    T* get() { return std::launder(reinterpret_cast<T*>(storage_)); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

} // namespace platform
