#pragma once

#include <functional>
#include <string>

#include "foundation/network/Logger.h"

namespace foundation::network {

// The default logger of the HTTP client: error entries go to the system log under the
// subsystem "com.vastel.TolvarNetwork"; entries of every other level are dropped.
class OSLogger final : public Logger {
public:
    static constexpr const char* subsystem = "com.vastel.TolvarNetwork";

    void log(const LogEntry& entry) override;
    bool wouldLog(LogLevel level) const override { return level == LogLevel::error; }

    // One line for the system log.
    struct SystemLogLine {
        std::string subsystem;
        std::string category;
        std::string text;
    };
    using Writer = std::function<void(const SystemLogLine&)>;
    // Replaces the process-wide writer (syslog(3) at first) and returns the one it replaced;
    // an empty writer puts syslog back. Tests use it to see what reaches the system log.
    static Writer setWriter(Writer writer);
};

} // namespace foundation::network
