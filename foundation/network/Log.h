#pragma once

#include <source_location>
#include <string>

#include "foundation/network/Logger.h"

namespace foundation::network {

// The two entry points through which the HTTP client logs: each makes one entry with the
// caller's file, function and line and hands it to the logger at once, on the calling thread.
// With shouldLog false nothing happens.
class Log {
public:
    static void debug(std::string message, Logger& logger, std::string category = "default", bool shouldLog = true,
        std::source_location location = std::source_location::current());
    static void error(std::string message, Logger& logger, std::string category = "default", bool shouldLog = true,
        std::source_location location = std::source_location::current());

    static void log(LogLevel level, std::string message, Logger& logger, std::string category, bool shouldLog,
        std::source_location location);
};

} // namespace foundation::network
