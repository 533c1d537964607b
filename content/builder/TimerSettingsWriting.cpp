#include "content/builder/TimerSettingsWriting.h"

#include <boost/json.hpp>

#include "content/timers/PackageTimerSettings.h"
#include "content/timers/TimerSettings.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

void encodeTimerSettings(const TimerSettings& settings, boost::json::object& container)
{
    const auto& visible = settings.visibleResetTimer();
    container["appTimeout"] = settings.autoTimeoutTimer()->timeoutTimeInSeconds();
    container["usesVisibleResetTimer"] = visible->usesVisibleResetTimer();
    container["visibleResetTimer"] = visible->resetTimeInSeconds();
    if (visible->page())
        container["visibleResetTimerPage"] = foundation::toCodingString(*visible->page());
    else
        container["visibleResetTimerPage"] = nullptr;
}

void encodeTimerSettings(const PackageTimerSettings& timers, boost::json::object& container)
{
    encodeTimerSettings(*timers.timerSettings(), container);
}

} // namespace vitrane::core
