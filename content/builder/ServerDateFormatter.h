#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vitrane::core {

// The builder server's date text, "yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ" (2024-03-05T14:07:09.123+01:00),
// read and written in GMT with the fixed (POSIX) calendar. One shared, immutable reader.
class ServerDateFormatter {
public:
    using Date = std::chrono::system_clock::time_point;

    // Nothing unless the text is exactly that form (zone "Z" or a signed "HH:MM" offset) naming a
    // real instant.
    std::optional<Date> date(std::string_view text) const;
    // The date in GMT, milliseconds truncated, with the zone "Z".
    std::string string(Date date) const;
};

// Made once, on first use (thread-safe), and only read afterwards.
const ServerDateFormatter& serverDateFormatter();

} // namespace vitrane::core
