#pragma once

#include <cstdint>

#include "platform/dispatch/Block.h"
#include "platform/dispatch/DispatchTime.h"

namespace platform::detail {

// Runs callbacks when the clock in force reaches their deadline. One thread
// waits for the system clock; a manual clock fires due callbacks on the thread
// that advances it, before advance() returns. Callbacks must be short: they
// only hand work to a queue.
class TimerScheduler {
public:
    static TimerScheduler& shared();
    virtual ~TimerScheduler() = default;

    virtual std::uint64_t schedule(DispatchTime deadline, Block callback) = 0;
    // True when the callback was still pending (and will now never run).
    virtual bool cancel(std::uint64_t token) = 0;
};

} // namespace platform::detail
