#pragma once

#include <functional>
#include <optional>

#include "platform/dispatch/DispatchSourceTimer.h"

namespace vitrane::app {

// The log managers' repeating timer on the main queue: it fires first after `firstShare` of its
// interval (a random share, so that a store's devices do not all upload at the same moment; 1 for
// a timer that waits one whole interval), then every interval. Starting it again replaces the
// running schedule. Main thread only.
class PeriodicUploadTimer {
public:
    PeriodicUploadTimer() = default;
    ~PeriodicUploadTimer();
    PeriodicUploadTimer(const PeriodicUploadTimer&) = delete;
    PeriodicUploadTimer& operator=(const PeriodicUploadTimer&) = delete;

    // `interval` in seconds (more than 0); `firstShare` is held to [0, 1].
    void start(double interval, double firstShare, std::function<void()> fire);
    void cancel();
    bool isRunning() const { return timer_.has_value(); }
    // Seconds from the start to the first fire, as last started.
    double firstDelay() const { return firstDelay_; }

private:
    std::optional<platform::DispatchSourceTimer> timer_;
    double firstDelay_ = 0;
};

} // namespace vitrane::app
