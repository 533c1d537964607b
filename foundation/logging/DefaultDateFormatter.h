#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace foundation::logging {

// The logging package's shared timestamp form: ISO 8601 date and time with a
// space between them, no fractions and no zone designator, in GMT; for
// example 2024-05-01 13:45:12.
struct DefaultDateFormatter {
    static constexpr std::string_view pattern = "yyyy-MM-dd HH:mm:ss";
    static constexpr std::string_view timeZone = "GMT";

    static std::string string(std::chrono::system_clock::time_point date);
    // The same text appended to out, without allocating when out has room.
    static void append(std::string& out, std::chrono::system_clock::time_point date);
};

inline constexpr DefaultDateFormatter defaultDateFormatter{};

} // namespace foundation::logging
