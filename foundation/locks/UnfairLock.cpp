#include "foundation/locks/UnfairLock.h"

namespace foundation {

void UnfairLock::lock()
{
    std::uint32_t expected = 0;
    if (word_.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
        return;
    }
    // Mark that someone sleeps, then sleep until the word changes.
    while (word_.exchange(2, std::memory_order_acquire) != 0) {
        word_.wait(2, std::memory_order_relaxed);
    }
}

bool UnfairLock::tryLock()
{
    std::uint32_t expected = 0;
    return word_.compare_exchange_strong(expected, 1, std::memory_order_acquire);
}

void UnfairLock::unlock()
{
    if (word_.exchange(0, std::memory_order_release) == 2) {
        word_.notify_one();
    }
}

} // namespace foundation
