#pragma once

#include <string>
#include <string_view>

#include "foundation/logging/SystemLog.h"
#include "viewengine/engine/SystemEvent.h"

// The push manager's two outlets, shared by its source files.
namespace vitrane::app::push_detail {

// A line of the system log under the push manager's category; the handle is looked up per line
// so that a test's recording log is followed.
void writeUpdatesLog(foundation::logging::SystemLog::Type type, const std::string& text);

// Where the manager's messages go: always the system events; the system-log lines of the
// category too when `writesLog` (default for info, error for error). Copied into the answers that
// arrive off the main thread.
struct Reporter {
    bool writesLog = true;

    // The same text as a system event and, when on, as a system-log line.
    void operator()(vitrane::ui::SystemEventType type, const std::string& text) const;
    // A system event and a system-log line that differ.
    void operator()(vitrane::ui::SystemEventType type, const std::string& event, const std::string& logLine) const;
    // A system-log line alone, when on.
    void logLine(foundation::logging::SystemLog::Type type, const std::string& text) const;
};

inline const char* boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace vitrane::app::push_detail
