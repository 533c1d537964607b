#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {

// The idle time-out of a package: seconds without input before the device counts as idle. It
// keeps a display text in step with the number and turns a typed text into seconds; it counts
// no time itself. Main thread only.
class AutoTimeoutTimer : public platform::ObservableObject {
public:
    static constexpr std::int64_t defaultTimeoutInSeconds = 120;

    // The number is stored without refreshing the display text: it stays empty until the first
    // assignment of timeoutTimeInSeconds.
    explicit AutoTimeoutTimer(std::int64_t timeoutTimeInSeconds = defaultTimeoutInSeconds);
    static std::shared_ptr<AutoTimeoutTimer> make(std::int64_t timeoutTimeInSeconds = defaultTimeoutInSeconds);

    // Subscriptions the object owns; this type fills none.
    std::vector<platform::AnyCancellable> subscriptions;

    bool isEnabled() const { return isEnabled_.get(); }
    void setIsEnabled(bool enabled) { isEnabled_.set(enabled); }
    platform::Published<bool>::Publisher isEnabledPublisher() const { return isEnabled_.publisher(); }

    const std::string& displayTime() const { return displayTime_.get(); }
    void setDisplayTime(std::string text) { displayTime_.set(std::move(text)); }
    platform::Published<std::string>::Publisher displayTimePublisher() const { return displayTime_.publisher(); }

    std::int64_t timeoutTimeInSeconds() const { return timeoutTimeInSeconds_.get(); }
    // Stores and announces the number, then sets the display text to its decimal form.
    void setTimeoutTimeInSeconds(std::int64_t seconds);
    platform::Published<std::int64_t>::Publisher timeoutTimeInSecondsPublisher() const
    {
        return timeoutTimeInSeconds_.publisher();
    }

    // A plain run of decimal digits sets the time-out (its value, when it differs); anything
    // else sets the default 120 through the setter, even when the value already is 120.
    void setTimeout(const std::string& text);

    // isEnabled and the number; the display text is not compared.
    bool operator==(const AutoTimeoutTimer& other) const;

private:
    platform::Published<bool> isEnabled_{this, true};
    platform::Published<std::string> displayTime_{this};
    platform::Published<std::int64_t> timeoutTimeInSeconds_;
};

} // namespace vitrane::core
