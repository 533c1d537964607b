#include "content/timers/AutoTimeoutTimer.h"

#include "content/timers/TimerText.h"

namespace vitrane::core {

AutoTimeoutTimer::AutoTimeoutTimer(std::int64_t timeoutTimeInSeconds)
    : timeoutTimeInSeconds_(this, timeoutTimeInSeconds)
{
}

std::shared_ptr<AutoTimeoutTimer> AutoTimeoutTimer::make(std::int64_t timeoutTimeInSeconds)
{
    return std::make_shared<AutoTimeoutTimer>(timeoutTimeInSeconds);
}

void AutoTimeoutTimer::setTimeoutTimeInSeconds(std::int64_t seconds)
{
    timeoutTimeInSeconds_.set(seconds);
    displayTime_.set(std::to_string(seconds));
}

void AutoTimeoutTimer::setTimeout(const std::string& text)
{
    const auto seconds = secondsFromText(text);
    if (!seconds) {
        setTimeoutTimeInSeconds(defaultTimeoutInSeconds);
        return;
    }
    if (*seconds != timeoutTimeInSeconds())
        setTimeoutTimeInSeconds(*seconds);
}

bool AutoTimeoutTimer::operator==(const AutoTimeoutTimer& other) const
{
    return isEnabled() == other.isEnabled() && timeoutTimeInSeconds() == other.timeoutTimeInSeconds();
}

} // namespace vitrane::core
