#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "viewengine/analytics/AnalyticsRecord.h"

namespace vitrane::ui {
struct ScovelUserEvent;
}

namespace vitrane::app {

// Marks the application's own records (no requirements).
struct TrackableEvent { };

// The application's record of one system event, in the seventeen-key shape of the analytics
// record; written to the system-event log, never read back by the application.
struct AppSystemEvent : TrackableEvent, vitrane::ui::AnalyticsRecord {
    static const foundation::coding::RecordCoding<AppSystemEvent>& coding();
};

// One log line of either record, the same routine for both so their lines agree: compact JSON,
// keys sorted at every depth, every text repaired to UTF-8 first (attribute names that become
// equal keep the value of the later one in key order). Nothing when it cannot be written.
std::optional<std::string> analyticsRecordLine(const AppSystemEvent& record);
std::optional<std::string> analyticsRecordLine(const vitrane::ui::ScovelUserEvent& record);

// The text with each broken UTF-8 sequence replaced by U+FFFD.
std::string repairedUTF8(std::string_view text);

} // namespace vitrane::app
