#include "foundation/utilities/Timestamp.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/time/Clock.h"

namespace foundation {

Timestamp::Timestamp()
    : timestamp(std::chrono::duration<double>(platform::Clock::current().now().time_since_epoch()).count())
{
}

std::uint64_t Timestamp::milliseconds() const
{
    return static_cast<std::uint64_t>(std::trunc(timestamp)) * 1000;
}

std::string Timestamp::string(double secondsSince1970)
{
    namespace chrono = std::chrono;
    if (!std::isfinite(secondsSince1970) || std::fabs(secondsSince1970) > 2.5e11)
        return std::to_string(secondsSince1970);
    const chrono::sys_seconds time(chrono::seconds(static_cast<std::int64_t>(std::floor(secondsSince1970))));
    const auto day = chrono::floor<chrono::days>(time);
    const chrono::year_month_day date(day);
    const chrono::hh_mm_ss clock(time - day);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d +0000", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
        static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    return buffer;
}

} // namespace foundation
