#pragma once

#include <cstdint>
#include <memory>

#include "content/timers/TimerSettings.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

// The timer members of a package's settings: the timer settings themselves, the countdown
// length the reset countdown shows, the idle time-out the presentation shell arms and the
// countdown page, with the reading of their four keys (their writing alone is the builder's,
// content/builder/TimerSettingsWriting.h). The package settings hold one and code its keys in their
// place in their own key list. Main thread only.
class PackageTimerSettings {
public:
    // `owner`, when given, is the settings object that announces a replaced timerSettings.
    explicit PackageTimerSettings(const platform::ObservableObject* owner = nullptr);

    const std::shared_ptr<TimerSettings>& timerSettings() const { return timerSettings_.get(); }
    // Replaces the timer settings and posts "TimerSettings.Ready" (no object, no user information).
    void setTimerSettings(std::shared_ptr<TimerSettings> settings);
    platform::Published<std::shared_ptr<TimerSettings>>::Publisher timerSettingsPublisher() const
    {
        return timerSettings_.publisher();
    }

    // Reads the four keys from the package settings object, stores the result and posts
    // "TimerSettings.Ready"; a failure changes nothing and fails the package settings.
    foundation::Result<bool, foundation::coding::CodingError> decode(const boost::json::object& container);

    // The countdown's length.
    std::int64_t visibleResetTimeInSeconds() const;
    // The idle time-out the shell arms: with the countdown in use and valid settings, the time-out
    // less the countdown (so the device turns idle when the countdown has to begin), else the
    // time-out. Held at the 64-bit ends rather than overflowing.
    std::int64_t applicationTimeout() const;
    // The countdown page; without one, a new random identifier on every read (nothing stored).
    foundation::UUID visibleResetTimerPage() const;
    void setVisibleResetTimerPage(foundation::UUID page);

private:
    platform::Published<std::shared_ptr<TimerSettings>> timerSettings_;
};

} // namespace vitrane::core
