#include "webbridge/messages/Logger.h"

namespace vitrane::webbridge {

SKLoggingDelegate::~SKLoggingDelegate() = default;

WeakSlot<SKLoggingDelegate>& Logger::delegateSlot()
{
    static WeakSlot<SKLoggingDelegate> slot;
    return slot;
}

std::string_view Logger::fileName(std::string_view path)
{
    auto trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.remove_suffix(1);
    const auto slash = trimmed.rfind('/');
    if (slash == std::string_view::npos || slash + 1 == trimmed.size())
        return path;
    return trimmed.substr(slash + 1);
}

void Logger::write(Level level, std::string_view message, const std::source_location& location)
{
    const auto delegate = delegateSlot().get();
    if (!delegate || static_cast<int>(delegate->logLevel()) > static_cast<int>(level))
        return;
    delegate->log(level, fileName(location.file_name()), location.function_name(), location.line(), message);
}

void Logger::unfiltered(Level level, std::string_view message, std::source_location location)
{
    if (const auto delegate = delegateSlot().get())
        delegate->log(level, fileName(location.file_name()), location.function_name(), location.line(), message);
}

void Logger::trace(std::string_view message, std::source_location location)
{
    write(Level::trace, message, location);
}

void Logger::debug(std::string_view message, std::source_location location)
{
    write(Level::debug, message, location);
}

void Logger::info(std::string_view message, std::source_location location)
{
    write(Level::info, message, location);
}

void Logger::warning(std::string_view message, std::source_location location)
{
    write(Level::warning, message, location);
}

void Logger::error(std::string_view message, std::source_location location)
{
    write(Level::error, message, location);
}

} // namespace vitrane::webbridge
