#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "content/timers/AutoTimeoutTimer.h"
#include "content/timers/VisibleResetTimer.h"
#include "foundation/coding/CodingError.h"
#include "foundation/core/Result.h"

namespace boost::json {
class object;
}

namespace vitrane::core {

// Posted (no object) whenever a package's timer settings were read or replaced.
inline constexpr std::string_view timerSettingsReadyNotification = "TimerSettings.Ready";

// The idle time-out and the reset countdown of a package, kept consistent while they are
// edited: a change of either timer is announced as a change of the settings, and two watches
// correct values that break the rules 0.15 s after the last change (a countdown as long as the
// time-out goes back to 30 with one alert sound; a time-out of 0 turns the countdown off). The
// inactive time follows 0.5 s after each check. Main thread only; the watches and the delayed
// updates hold the settings weakly.
class TimerSettings : public platform::ObservableObject, public std::enable_shared_from_this<TimerSettings> {
public:
    static constexpr double watchDelay = 0.15;
    static constexpr double inactiveTimeUpdateDelay = 0.5;

    // Takes the two timers as they are (shared, not copied), derives the inactive time and
    // starts the watches; each watch also checks the value present when it starts.
    static std::shared_ptr<TimerSettings> make(
        std::shared_ptr<AutoTimeoutTimer> autoTimeoutTimer, std::shared_ptr<VisibleResetTimer> visibleResetTimer);
    // 120 seconds, a 30-second countdown not shown, no page.
    static std::shared_ptr<TimerSettings> makeDefault();

    // The four keys "appTimeout", "usesVisibleResetTimer", "visibleResetTimer" and
    // "visibleResetTimerPage" of a package settings object: missing or null keeps the default,
    // a value of the wrong type fails. No range check here: the watches correct later.
    static foundation::Result<std::shared_ptr<TimerSettings>, foundation::coding::CodingError> decoded(
        const boost::json::object& container);

    // The subscriptions on the two timers (change forwarding and the watches).
    std::vector<platform::AnyCancellable> subscriptions;

    const std::shared_ptr<AutoTimeoutTimer>& autoTimeoutTimer() const { return autoTimeoutTimer_.get(); }
    // The watches stay on the timers present when they started.
    void setAutoTimeoutTimer(std::shared_ptr<AutoTimeoutTimer> timer) { autoTimeoutTimer_.set(std::move(timer)); }
    platform::Published<std::shared_ptr<AutoTimeoutTimer>>::Publisher autoTimeoutTimerPublisher() const
    {
        return autoTimeoutTimer_.publisher();
    }
    const std::shared_ptr<VisibleResetTimer>& visibleResetTimer() const { return visibleResetTimer_.get(); }
    void setVisibleResetTimer(std::shared_ptr<VisibleResetTimer> timer) { visibleResetTimer_.set(std::move(timer)); }
    platform::Published<std::shared_ptr<VisibleResetTimer>>::Publisher visibleResetTimerPublisher() const
    {
        return visibleResetTimer_.publisher();
    }

    // Every change of a timer is a change of the settings.
    void forwardChanges(platform::ObservableObject& timer);
    void observeAutoTimeoutTimer();
    void observeVisibleResetTimer();
    // The time-out less the countdown length when the countdown is used, else the time-out;
    // unchecked, so it may be 0 or negative (held at the 64-bit ends rather than overflowing).
    void updateInactiveTime();
    // updateInactiveTime() on the main queue 0.5 s from now; earlier requests still run.
    void scheduleInactiveTimeUpdate();
    // A time-out of at least 1 second, and, with the countdown in use, a countdown shorter than it.
    bool isValid() const;

    // Both timers equal.
    bool operator==(const TimerSettings& other) const;

    TimerSettings(
        std::shared_ptr<AutoTimeoutTimer> autoTimeoutTimer, std::shared_ptr<VisibleResetTimer> visibleResetTimer);

private:
    platform::Published<std::shared_ptr<AutoTimeoutTimer>> autoTimeoutTimer_;
    platform::Published<std::shared_ptr<VisibleResetTimer>> visibleResetTimer_;
};

} // namespace vitrane::core
