#include "content/timers/VisibleResetTimer.h"

#include "content/timers/TimerText.h"

namespace vitrane::core {

VisibleResetTimer::VisibleResetTimer(
    std::int64_t resetTimeInSeconds, std::optional<foundation::UUID> page, bool usesVisibleResetTimer)
    : usesVisibleResetTimer_(this, usesVisibleResetTimer)
    , page_(this, page)
    , resetTimeInSeconds_(this, resetTimeInSeconds)
{
}

std::shared_ptr<VisibleResetTimer> VisibleResetTimer::make(
    std::int64_t resetTimeInSeconds, std::optional<foundation::UUID> page, bool usesVisibleResetTimer)
{
    return std::make_shared<VisibleResetTimer>(resetTimeInSeconds, page, usesVisibleResetTimer);
}

void VisibleResetTimer::setResetTimeInSeconds(std::int64_t seconds)
{
    resetTimeInSeconds_.set(seconds);
    displayTime_.set(std::to_string(seconds));
}

void VisibleResetTimer::setResetTime(const std::string& text)
{
    const auto seconds = secondsFromText(text);
    if (!seconds || *seconds == 0) {
        setResetTimeInSeconds(defaultResetTimeInSeconds);
        return;
    }
    if (*seconds != resetTimeInSeconds())
        setResetTimeInSeconds(*seconds);
}

bool VisibleResetTimer::operator==(const VisibleResetTimer& other) const
{
    return usesVisibleResetTimer() == other.usesVisibleResetTimer()
        && resetTimeInSeconds() == other.resetTimeInSeconds() && inactiveTime() == other.inactiveTime()
        && page() == other.page();
}

} // namespace vitrane::core
