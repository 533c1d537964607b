#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tamselkit/Export.h"

namespace tamselkit {

// Severities of messages, ordered by raw value.
enum class LogLevel : std::int64_t { trace = 1, debug = 2, info = 3, warning = 4, error = 5 };
// Kinds of events.
enum class LogEventType : std::int64_t { user = 0, system = 1, health = 2, tirrow = 3 };

// The level or type of a raw value; nothing outside 1-5 and 0-3.
TAMSELKIT_EXPORT std::optional<LogLevel> logLevel(std::int64_t rawValue);
TAMSELKIT_EXPORT std::optional<LogEventType> logEventType(std::int64_t rawValue);
// "Trace" ... "Error"; "User", "System", "Health", "Tirrow".
TAMSELKIT_EXPORT std::string description(LogLevel level);
TAMSELKIT_EXPORT std::string description(LogEventType type);

// An attribute value: text, whole number, real number or truth value.
using AttributeValue = std::variant<std::string, std::int64_t, double, bool>;
// Attributes of an event or an error, in their own order.
using Attributes = std::vector<std::pair<std::string, AttributeValue>>;

// A log sink. Each of its three operations is optional: capabilities() says
// which ones it implements, and the facade calls only those.
class TAMSELKIT_EXPORT TMKLogger {
public:
    enum Capability : unsigned {
        logsMessages = 1u << 0,
        logsEvents = 1u << 1,
        logsErrors = 1u << 2,
    };

    virtual ~TMKLogger();
    virtual unsigned capabilities() const = 0;

    // `severity` is a LogLevel raw value, passed on unchecked.
    virtual void logWithSeverity(std::int64_t severity, const std::string& message, const std::string& function,
        const std::string& filePath, std::int64_t fileLine);
    // `type` is a LogEventType raw value, passed on unchecked.
    virtual void logEventWithType(
        std::int64_t type, const std::string& name, const std::optional<Attributes>& attributes);
    virtual void logErrorWithCode(std::int64_t code, const std::optional<Attributes>& errorData);
};

// The sink used until the host installs its own: one line on standard output
// per report, each written whole, so threads may print through it at once.
class TAMSELKIT_EXPORT DefaultLogger : public TMKLogger {
public:
    // Writes to the file descriptor (standard output unless told).
    explicit DefaultLogger(int fileDescriptor = 1);

    unsigned capabilities() const override;
    // Levels 1 and 2 print nothing.
    void logWithSeverity(std::int64_t severity, const std::string& message, const std::string& function,
        const std::string& filePath, std::int64_t fileLine) override;
    void logEventWithType(
        std::int64_t type, const std::string& name, const std::optional<Attributes>& attributes) override;
    void logErrorWithCode(std::int64_t code, const std::optional<Attributes>& errorData) override;

private:
    int fileDescriptor_;
};

// The process-wide log sink of the library and the operations that report to it.
class TAMSELKIT_EXPORT Tamsel {
public:
    // The current sink; the first access, read or write, makes a DefaultLogger.
    // The host assigns its sink once at start-up; reads and writes are atomic.
    static std::shared_ptr<TMKLogger> logger();
    static void setLogger(std::shared_ptr<TMKLogger> logger);
    static Tamsel& shared();

    // Forward to the sink when it implements the operation. The file path
    // reaches it reduced to its last component ("" when the path is no URI reference).
    static void logWithLevel(std::int64_t level, const std::string& message, const std::string& function,
        const std::string& filePath, std::int64_t fileLine);
    static void logEventWithType(
        std::int64_t type, const std::string& name, const std::optional<Attributes>& attributes);
    static void logErrorWithCode(std::int64_t code, const std::optional<Attributes>& data);
};

} // namespace tamselkit
