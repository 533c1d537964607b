#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/utilities/UUID.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {

// The settings of the reset countdown shown in the last seconds of the idle time-out: whether it
// is shown, its length, its page and the inactive time before it (derived by TimerSettings).
// Main thread only.
class VisibleResetTimer : public platform::ObservableObject {
public:
    static constexpr std::int64_t defaultResetTimeInSeconds = 30;

    // The number is stored without refreshing the display text.
    explicit VisibleResetTimer(std::int64_t resetTimeInSeconds = defaultResetTimeInSeconds,
        std::optional<foundation::UUID> page = std::nullopt, bool usesVisibleResetTimer = false);
    static std::shared_ptr<VisibleResetTimer> make(std::int64_t resetTimeInSeconds = defaultResetTimeInSeconds,
        std::optional<foundation::UUID> page = std::nullopt, bool usesVisibleResetTimer = false);

    // Subscriptions the object owns; this type fills none.
    std::vector<platform::AnyCancellable> subscriptions;

    bool usesVisibleResetTimer() const { return usesVisibleResetTimer_.get(); }
    void setUsesVisibleResetTimer(bool uses) { usesVisibleResetTimer_.set(uses); }
    platform::Published<bool>::Publisher usesVisibleResetTimerPublisher() const
    {
        return usesVisibleResetTimer_.publisher();
    }

    const std::string& displayTime() const { return displayTime_.get(); }
    void setDisplayTime(std::string text) { displayTime_.set(std::move(text)); }
    platform::Published<std::string>::Publisher displayTimePublisher() const { return displayTime_.publisher(); }

    const std::optional<foundation::UUID>& page() const { return page_.get(); }
    void setPage(std::optional<foundation::UUID> page) { page_.set(page); }
    platform::Published<std::optional<foundation::UUID>>::Publisher pagePublisher() const { return page_.publisher(); }

    std::int64_t inactiveTime() const { return inactiveTime_.get(); }
    void setInactiveTime(std::int64_t seconds) { inactiveTime_.set(seconds); }
    platform::Published<std::int64_t>::Publisher inactiveTimePublisher() const { return inactiveTime_.publisher(); }

    std::int64_t resetTimeInSeconds() const { return resetTimeInSeconds_.get(); }
    // Stores and announces the number, then sets the display text to its decimal form.
    void setResetTimeInSeconds(std::int64_t seconds);
    platform::Published<std::int64_t>::Publisher resetTimeInSecondsPublisher() const
    {
        return resetTimeInSeconds_.publisher();
    }

    // As AutoTimeoutTimer::setTimeout with 30 as the default, and 0 refused as well.
    void setResetTime(const std::string& text);

    // The flag, the length, the inactive time and the page; the display text is not compared.
    bool operator==(const VisibleResetTimer& other) const;

private:
    platform::Published<bool> usesVisibleResetTimer_;
    platform::Published<std::string> displayTime_{this};
    platform::Published<std::optional<foundation::UUID>> page_;
    platform::Published<std::int64_t> inactiveTime_{this, 0};
    platform::Published<std::int64_t> resetTimeInSeconds_;
};

} // namespace vitrane::core
