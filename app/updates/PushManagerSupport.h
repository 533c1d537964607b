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

// The same text as a system event and as a system-log line (default for info, error for error).
void report(vitrane::ui::SystemEventType type, const std::string& text);
// A system event and a system-log line that differ.
void report(vitrane::ui::SystemEventType type, const std::string& event, const std::string& logLine);

inline const char* boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace vitrane::app::push_detail
