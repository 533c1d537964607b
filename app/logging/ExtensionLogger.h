#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "tamselkit/TMKLogger.h"

namespace foundation::logging {
class LogManager;
}

namespace vitrane::app {

// What an event line needs of the session, which lives on the main thread.
struct ExtensionLoggerSnapshot {
    // The current user-events session's identifier; "" without one.
    std::string sessionID;
    // The bootstrapped store's number, else the standard default "storeNumber".
    std::optional<std::string> storeNumber;
};

// TamselKit's log sink: its lines go to the root logger, its events and errors become one JSON
// line each on the "events" logger. TamselKit calls from any thread, so the session is read
// through a snapshot that the main thread keeps current, and timestamps are formatted without
// shared state.
class ExtensionLogger final : public tamselkit::TMKLogger, public std::enable_shared_from_this<ExtensionLogger> {
public:
    struct DeviceFacts {
        std::string serialNumber;
        std::string productName;
        std::string productType;
    };
    struct Settings {
        // Where the root and "events" loggers are looked up; the shared log manager when null.
        // Held weakly: TamselKit keeps its sink until the process's static teardown, which must
        // not be where a manager's file appenders end.
        std::shared_ptr<foundation::logging::LogManager> logManager;
        // Read on the main thread only; the application's session when empty.
        std::function<ExtensionLoggerSnapshot()> snapshot;
        // TamselKit's device values when empty, the serial number with the deployment's fallback
        // (recordedSerialNumber).
        std::function<DeviceFacts()> device;
    };

    static std::shared_ptr<ExtensionLogger> make(Settings settings = {});

    unsigned capabilities() const override;
    void logWithSeverity(std::int64_t severity, const std::string& message, const std::string& function,
        const std::string& filePath, std::int64_t fileLine) override;
    void logEventWithType(
        std::int64_t type, const std::string& name, const std::optional<tamselkit::Attributes>& attributes) override;
    void logErrorWithCode(std::int64_t code, const std::optional<tamselkit::Attributes>& errorData) override;

    // The shared step of events and errors. Never throws: a value JSON cannot hold is reported
    // on the general logger and the event dropped.
    void event(std::int64_t type, const std::string& name, const boost::json::object* attributes);

    // Reads the session anew; on the main thread at once, else on the main queue later.
    void refreshSnapshot();
    ExtensionLoggerSnapshot snapshot() const;

    // "2026-05-04T09:15:00Z" for the clock in force.
    static std::string timestamp();
    // The event line for the wrapper key and inner object: compact JSON, or nothing with the
    // reason when a value cannot be written (non-finite number, nesting too deep). Text that is
    // not UTF-8 is repaired.
    static std::optional<std::string> eventLine(
        const std::string& wrapperKey, boost::json::object inner, std::string* failure);

    struct Private {
        explicit Private() = default;
    };
    ExtensionLogger(Private, Settings settings);

private:
    void refreshNow();

    Settings settings_;
    std::weak_ptr<foundation::logging::LogManager> logManager_;
    mutable std::mutex snapshotMutex_;
    ExtensionLoggerSnapshot snapshot_;
    std::atomic<bool> refreshPending_{false};
};

class SystemInformation;

// The snapshot of the session the system information reaches; main thread.
ExtensionLoggerSnapshot loggerSnapshot(const SystemInformation& information);
// The same for the application's (the shared system information).
ExtensionLoggerSnapshot applicationLoggerSnapshot();

} // namespace vitrane::app
