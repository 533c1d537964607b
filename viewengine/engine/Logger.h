// The view engine's logger: the engine's diagnostics, sent to the sink the host installs.
#pragma once

#include <cstdint>
#include <memory>
#include <source_location>
#include <string_view>

#include "foundation/coding/RawValues.h"
#include "foundation/logging/Level.h"

namespace vitrane::ui {

// What a message of the engine is about; the sink picks its level from it.
enum class LogType { debug, verbose, event, track, info, warning, error, systemEvent };
constexpr auto rawValues(LogType)
{
    using T = LogType;
    return foundation::rawValueTable<T>(
        {{T::debug, "debug"}, {T::verbose, "verbose"}, {T::event, "event"}, {T::track, "track"}, {T::info, "info"},
            {T::warning, "warning"}, {T::error, "error"}, {T::systemEvent, "systemEvent"}});
}

// The log level an engine message of that type is written at (system events go elsewhere, at
// error where they are written at all).
foundation::logging::Level logLevel(LogType type);

// Where the engine's diagnostics go. Called from any thread, once per message: the operation
// that logs, the line of the call and the base name of its source file.
class Loggable {
public:
    virtual ~Loggable();
    virtual void log(
        LogType type, std::string_view message, std::string_view function, std::int64_t line, std::string_view file)
        = 0;
};

// The call site handed to the sink. The operation is the function's own name unless the call
// site names it.
class LogSite {
public:
    LogSite(std::source_location location = std::source_location::current());
    LogSite(std::string_view operation, std::source_location location = std::source_location::current());

    std::string_view function() const { return function_; }
    std::int64_t line() const { return line_; }
    std::string_view file() const { return file_; }

private:
    std::string_view function_;
    std::string_view file_;
    std::int64_t line_;
};

// The engine's one logging entry. The sink can be replaced from any thread while others log;
// a message goes to the sink installed when it is logged, or nowhere when none is.
//
//   Logger::log(LogType::error, "Couldn't read the node: " + reason);
//   Logger::log(LogType::info, message, LogSite("send(type:message:)"));
class Logger {
public:
    Logger() = delete;

    // At start the foundation sink, so the engine's messages reach the program's log until the
    // host installs its own; null removes the sink.
    static std::shared_ptr<Loggable> loggable();
    static void setLoggable(std::shared_ptr<Loggable> sink);

    // Logs through foundation::logging::Log (the current manager and name); messages of type
    // systemEvent become system events of type error.
    static std::shared_ptr<Loggable> foundationSink();

    static void log(LogType type, std::string_view message, LogSite site = std::source_location::current());
};

} // namespace vitrane::ui
