#pragma once

#include <optional>
#include <type_traits>
#include <utility>

namespace foundation {

// Scoped locking for a raw mutex (lock(), tryLock(), unlock()). The mutex is
// released also when the block throws; the exception passes on.
template <typename Mutex> class ScopedMutex {
public:
    template <typename F> auto sync(F&& f) -> std::invoke_result_t<F&>
    {
        self().lock();
        Unlock unlock{self()};
        return f();
    }

    // Runs the block only when the mutex is free at once. Returns the block's
    // result, or absent (false for a void block) when the mutex was busy.
    template <typename F> auto trySync(F&& f)
    {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            if (!self().tryLock()) {
                return false;
            }
            Unlock unlock{self()};
            f();
            return true;
        } else {
            if (!self().tryLock()) {
                return std::optional<R>();
            }
            Unlock unlock{self()};
            return std::optional<R>(f());
        }
    }

private:
    struct Unlock {
        Mutex& mutex;
        ~Unlock() { mutex.unlock(); }
    };
    Mutex& self() { return static_cast<Mutex&>(*this); }
};

} // namespace foundation
