#include <atomic>

#include "frameworks/tamselkit/logging/FileName.h"
#include "tamselkit/TMKLogger.h"

namespace tamselkit {
namespace {

std::atomic<std::shared_ptr<TMKLogger>>& sink()
{
    // Made on first access, read or write; held atomically so that a sink
    // assigned while others report is still safe (the host assigns it once).
    static std::atomic<std::shared_ptr<TMKLogger>> current(std::make_shared<DefaultLogger>());
    return current;
}

bool implements(const TMKLogger& logger, TMKLogger::Capability capability)
{
    return (logger.capabilities() & capability) != 0;
}

} // namespace

std::optional<LogLevel> logLevel(std::int64_t rawValue)
{
    return rawValue >= 1 && rawValue <= 5 ? std::optional(static_cast<LogLevel>(rawValue)) : std::nullopt;
}

std::optional<LogEventType> logEventType(std::int64_t rawValue)
{
    return rawValue >= 0 && rawValue <= 3 ? std::optional(static_cast<LogEventType>(rawValue)) : std::nullopt;
}

std::string description(LogLevel level)
{
    switch (level) {
    case LogLevel::trace:
        return "Trace";
    case LogLevel::debug:
        return "Debug";
    case LogLevel::info:
        return "Info";
    case LogLevel::warning:
        return "Warning";
    case LogLevel::error:
        return "Error";
    }
    return "";
}

std::string description(LogEventType type)
{
    switch (type) {
    case LogEventType::user:
        return "User";
    case LogEventType::system:
        return "System";
    case LogEventType::health:
        return "Health";
    case LogEventType::tirrow:
        return "Tirrow";
    }
    return "";
}

TMKLogger::~TMKLogger() = default;

void TMKLogger::logWithSeverity(std::int64_t, const std::string&, const std::string&, const std::string&, std::int64_t)
{
}

void TMKLogger::logEventWithType(std::int64_t, const std::string&, const std::optional<Attributes>&)
{
}

void TMKLogger::logErrorWithCode(std::int64_t, const std::optional<Attributes>&)
{
}

std::shared_ptr<TMKLogger> Tamsel::logger()
{
    return sink().load();
}

void Tamsel::setLogger(std::shared_ptr<TMKLogger> logger)
{
    sink().store(std::move(logger));
}

Tamsel& Tamsel::shared()
{
    static Tamsel instance;
    return instance;
}

void Tamsel::logWithLevel(std::int64_t level, const std::string& message, const std::string& function,
    const std::string& filePath, std::int64_t fileLine)
{
    auto logger = Tamsel::logger();
    if (logger && implements(*logger, TMKLogger::logsMessages)) {
        logger->logWithSeverity(level, message, function, detail::lastPathComponent(filePath), fileLine);
    }
}

void Tamsel::logEventWithType(std::int64_t type, const std::string& name, const std::optional<Attributes>& attributes)
{
    auto logger = Tamsel::logger();
    if (logger && implements(*logger, TMKLogger::logsEvents)) {
        logger->logEventWithType(type, name, attributes);
    }
}

void Tamsel::logErrorWithCode(std::int64_t code, const std::optional<Attributes>& data)
{
    auto logger = Tamsel::logger();
    if (logger && implements(*logger, TMKLogger::logsErrors)) {
        logger->logErrorWithCode(code, data);
    }
}

} // namespace tamselkit
