#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vitrane::ui {

// The seventeen fields of an analytics record line, which every record type of the analytics and
// system-event logs carries under the same names (the user events' record, ScovelUserEvent, and
// the application's system-event record), so that all of them write the same keys
// (analyticsRecordCoding, AnalyticsRecordCoding.h).
struct AnalyticsRecord {
    std::string eventType;
    std::string eventName;
    std::map<std::string, std::string> eventAttributes;
    std::string locale;
    std::string storeNumber;
    std::string packageId;
    std::string packageName;
    std::string packageVersion;
    std::string pageName = "default";
    std::string sessionID;
    bool isSimulator = false;
    std::string zudAddress;
    std::string productName;
    std::string productType;
    std::string serialNumber;
    // Milliseconds since 1970-01-01 UTC.
    std::int64_t timestamp = 0;
    std::string timeZone;

    bool operator==(const AnalyticsRecord&) const = default;
};

} // namespace vitrane::ui
