#include "foundation/network/Log.h"

namespace foundation::network {

void Log::debug(
    std::string message, Logger& logger, std::string category, bool shouldLog, std::source_location location)
{
    log(LogLevel::debug, std::move(message), logger, std::move(category), shouldLog, location);
}

void Log::error(
    std::string message, Logger& logger, std::string category, bool shouldLog, std::source_location location)
{
    log(LogLevel::error, std::move(message), logger, std::move(category), shouldLog, location);
}

void Log::log(LogLevel level, std::string message, Logger& logger, std::string category, bool shouldLog,
    std::source_location location)
{
    if (!shouldLog)
        return;
    logger.log(LogEntry{
        .message = std::move(message),
        .category = std::move(category),
        .level = level,
        .file = location.file_name(),
        .function = location.function_name(),
        .line = static_cast<std::int64_t>(location.line()),
    });
}

} // namespace foundation::network
