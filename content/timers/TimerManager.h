#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {

// The tick source of a reset countdown: the seconds left, counted down by a repeating timer on
// the main queue that stops itself at the first tick finding nothing left. The timer holds the
// manager weakly; a manager that goes stops its timer. Main thread only.
class TimerManager : public platform::ObservableObject, public std::enable_shared_from_this<TimerManager> {
public:
    static constexpr std::int64_t initialDuration = 45;

    explicit TimerManager(std::int64_t duration = initialDuration);
    ~TimerManager() override;

    std::int64_t duration() const { return duration_.get(); }
    void setDuration(std::int64_t seconds) { duration_.set(seconds); }
    // The seconds left: the current value first, then every change.
    platform::Published<std::int64_t>::Publisher durationPublisher() const { return duration_.publisher(); }

    bool hasTimer() const { return timer_.has_value(); }
    // Starts a timer calling updateTimer() every `interval` seconds, in place of a running one.
    void startTimer(double interval = 1.0);
    // Stops the running timer, if any, and forgets it.
    void stopTimer();
    // The tick: below 1 second left stops the timer; otherwise one second less.
    void updateTimer();

private:
    platform::Published<std::int64_t> duration_;
    std::optional<platform::DispatchSourceTimer> timer_;
};

} // namespace vitrane::core
