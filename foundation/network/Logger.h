// The HTTP client's logger: the interface its network manager writes log entries to.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/coding/RawValues.h"

namespace foundation::network {

// The levels of the HTTP client's own log; the raw values are the system log's type codes.
enum class LogLevel : std::uint8_t { default_ = 0, info = 1, debug = 2, error = 16, fault = 17 };

constexpr auto rawValues(LogLevel)
{
    return integerRawValueTable<LogLevel>({
        {LogLevel::default_, 0},
        {LogLevel::info, 1},
        {LogLevel::debug, 2},
        {LogLevel::error, 16},
        {LogLevel::fault, 17},
    });
}

// One entry of the HTTP client's log.
struct LogEntry {
    std::string message;
    std::string category;
    LogLevel level = LogLevel::default_;
    std::string file;
    std::string function;
    std::int64_t line = 0;

    bool operator==(const LogEntry&) const = default;
};

// Where the HTTP client's log entries go; the owner of a network manager gives it one.
class Logger {
public:
    virtual ~Logger() = default;
    // May be called from any thread.
    virtual void log(const LogEntry& entry) = 0;
    // False when entries of the level are dropped anyway, so that their texts need not be made.
    virtual bool wouldLog(LogLevel) const { return true; }
};

} // namespace foundation::network
