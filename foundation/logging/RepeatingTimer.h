#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"

namespace foundation::logging {

// Calls a callback every repeatInterval seconds on the callback queue, first
// repeatInterval seconds after the first resume(). resume() and suspend() may
// be called any number of times in any order without unbalancing the
// underlying timer source; destroying the timer cancels it (a firing already
// under way on the callback queue may still finish).
class RepeatingTimer {
public:
    enum class State { cancelled, resumed, suspended };

    RepeatingTimer(double repeatInterval, platform::DispatchQueue callbackQueue, std::function<void()> callback);
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    // Neither may be called from the timer's own synchronisation queue.
    void resume();
    void suspend();

    State state() const;
    double repeatInterval() const { return repeatInterval_; }

private:
    struct Core;

    platform::DispatchQueue& synchronizationQueue() const;
    platform::DispatchSourceTimer& timer();

    State state_ = State::suspended;
    std::optional<platform::DispatchSourceTimer> timer_;
    mutable std::optional<platform::DispatchQueue> synchronizationQueue_;
    mutable std::once_flag queueOnce_;
    const double repeatInterval_;
    const platform::DispatchQueue callbackQueue_;
    // Shared with the timer's event handler, which holds it weakly, so a
    // firing that races the destructor never touches a destroyed timer.
    std::shared_ptr<Core> core_;
};

} // namespace foundation::logging
