#pragma once

#include <chrono>
#include <optional>

#include "platform/system/IdleTimeSource.h"
#include "platform/time/Clock.h"

namespace testsupport {

// An idle time that grows with the clock in force (a ManualClock in tests) from the last input
// the test reports; or none, as a machine without an input service answers.
class ScriptedIdleTimeSource final : public platform::IdleTimeSource {
public:
    ScriptedIdleTimeSource() { input(); }

    // Somebody touched the machine now.
    void input() { lastInput_ = platform::Clock::current().uptime(); }
    // The service answers none from now on (or answers again).
    void setAvailable(bool available) { available_ = available; }
    // Pins the idle time to a value regardless of the clock; none: back to the clock.
    void pin(std::optional<double> seconds) { pinned_ = seconds; }

    std::optional<double> idleSeconds() override
    {
        if (!available_) {
            return std::nullopt;
        }
        if (pinned_) {
            return pinned_;
        }
        return std::chrono::duration<double>(platform::Clock::current().uptime() - lastInput_).count();
    }

private:
    std::chrono::nanoseconds lastInput_{};
    std::optional<double> pinned_;
    bool available_ = true;
};

} // namespace testsupport
