#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/locks/ScopedMutex.h"

namespace foundation {

// A small, non-recursive lock in one 32-bit word (0 = unlocked). Waiters sleep
// on the word instead of spinning; there is no fairness between them.
class UnfairLock final : public ScopedMutex<UnfairLock> {
public:
    using MutexPrimitive = std::atomic<std::uint32_t>;

    UnfairLock() = default;
    UnfairLock(const UnfairLock&) = delete;
    UnfairLock& operator=(const UnfairLock&) = delete;

    void lock();
    bool tryLock();
    void unlock();

    MutexPrimitive& unsafeMutex() { return word_; }

private:
    // 0 unlocked, 1 locked, 2 locked with sleepers.
    MutexPrimitive word_{0};
};

} // namespace foundation
