#include "platform/dispatch/DispatchTime.h"

#include <cmath>
#include <limits>

#include "platform/time/Clock.h"

namespace platform {

std::chrono::nanoseconds secondsToNanoseconds(double seconds)
{
    if (!(seconds > 0)) { // also NaN
        return std::chrono::nanoseconds(0);
    }
    double nanos = seconds * 1e9;
    if (nanos >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
        return std::chrono::nanoseconds::max();
    }
    return std::chrono::nanoseconds(static_cast<std::int64_t>(nanos));
}

DispatchTime DispatchTime::now()
{
    return DispatchTime(Clock::current().uptime().count());
}

DispatchTime DispatchTime::inSeconds(double seconds)
{
    return now().advanced(seconds);
}

DispatchTime DispatchTime::operator+(std::chrono::nanoseconds delta) const
{
    if (isDistantFuture()) {
        return *this;
    }
    std::int64_t result = 0;
    if (__builtin_add_overflow(nanos_, delta.count(), &result) || result == kNever) {
        return delta.count() > 0 ? distantFuture() : DispatchTime(INT64_MIN);
    }
    return DispatchTime(result);
}

DispatchTime DispatchTime::advanced(double seconds) const
{
    if (std::isnan(seconds)) {
        return *this;
    }
    if (seconds < 0) {
        return *this + -secondsToNanoseconds(-seconds);
    }
    return *this + secondsToNanoseconds(seconds);
}

} // namespace platform
