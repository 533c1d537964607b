#pragma once

#include <memory>

#include "platform/dispatch/DispatchTime.h"

namespace platform {

namespace detail {
struct SemaphoreImpl;
}

// A counting semaphore. A handle: copies refer to the same semaphore.
class DispatchSemaphore {
public:
    explicit DispatchSemaphore(long value = 0);

    // Increments the count, waking one waiter; true when a waiter was woken.
    bool signal() const;
    // Decrements the count, waiting while it is zero; false when the deadline passed.
    bool wait(DispatchTime deadline = DispatchTime::distantFuture()) const;

private:
    std::shared_ptr<detail::SemaphoreImpl> impl_;
};

} // namespace platform
