// The web bridge's logger: bridge log lines handed to the web session's logging delegate.
#pragma once

#include <cstdint>
#include <memory>
#include <source_location>
#include <string_view>

#include "webbridge/messages/WeakSlot.h"

namespace vitrane::webbridge {

class SKLoggingDelegate;

// The bridge's logging front: every line goes to the logging delegate of the web session, when
// it has one whose level lets the line pass; otherwise the line is dropped. Any thread may log.
class Logger {
public:
    // A higher value is more severe.
    enum class Level : int { trace = 0, debug = 1, info = 2, warning = 3, error = 4, fatal = 5 };

    Logger() = delete;

    static void trace(std::string_view message, std::source_location location = std::source_location::current());
    static void debug(std::string_view message, std::source_location location = std::source_location::current());
    static void info(std::string_view message, std::source_location location = std::source_location::current());
    static void warning(std::string_view message, std::source_location location = std::source_location::current());
    static void error(std::string_view message, std::source_location location = std::source_location::current());
    // Straight to the logging delegate whatever level it asks for, for the few lines it must
    // always hear; dropped only when there is no delegate.
    static void unfiltered(
        Level level, std::string_view message, std::source_location location = std::source_location::current());

    // The slot the lines go through, read at every line; the web session exposes it as its
    // logging delegate and sets and clears it.
    static WeakSlot<SKLoggingDelegate>& delegateSlot();

    // The file name of a source path, without its folders; a path without one stays as it is.
    static std::string_view fileName(std::string_view path);

private:
    static void write(Level level, std::string_view message, const std::source_location& location);
};

// Receives the bridge's log lines from the level it names upwards.
class SKLoggingDelegate {
public:
    virtual ~SKLoggingDelegate();

    // The lowest level forwarded; read at every line.
    virtual Logger::Level logLevel() const = 0;
    virtual void log(Logger::Level level, std::string_view file, std::string_view function, std::uint32_t line,
        std::string_view message)
        = 0;
};

} // namespace vitrane::webbridge
