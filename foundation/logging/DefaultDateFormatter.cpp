#include "foundation/logging/DefaultDateFormatter.h"

#include <cstdio>
#include <ctime>

namespace foundation::logging {

std::string DefaultDateFormatter::string(std::chrono::system_clock::time_point date)
{
    // Whole seconds, rounded down also before 1970.
    auto seconds = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!::gmtime_r(&time, &parts)) {
        return "0000-00-00 00:00:00";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

} // namespace foundation::logging
