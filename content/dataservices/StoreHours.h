#pragma once

#include <string>
#include <vector>

#include "content/dataservices/Store.h"
#include "foundation/coding/Codable.h"

namespace vitrane::core {

// One day of a store's opening hours. The times are seconds: the day's local midnight since
// 1970-01-01 00:00 UTC, opening and closing after that midnight. Opening and closing both 0:
// closed all day.
struct Store::Day {
    std::string date; // as received, never parsed
    double midnightTimeInUTCSeconds = 0;
    double startTime = 0;
    double endTime = 0;

    Day() = default;
    Day(std::string date, double midnightTimeInUTCSeconds, double startTime, double endTime);

    // Field by field (the coding needs it: Store's own equality would otherwise be found for a
    // list of days).
    bool operator==(const Day&) const = default;

    // All four keys required and always written; whole numbers read as doubles.
    static const foundation::coding::RecordCoding<Day>& coding();
};

// A store's opening hours as the server answers them and as the device keeps them
// ("storeHours.json"): any missing or mistyped value, in any day too, fails the whole object.
struct Store::StoreHours {
    std::string storeNumber;
    std::string timezone; // a time-zone database name
    std::vector<std::string> locales;
    std::vector<Day> days; // in the order received

    bool operator==(const StoreHours&) const = default;

    // All four keys required and always written (empty lists too).
    static const foundation::coding::RecordCoding<StoreHours>& coding();
};

} // namespace vitrane::core
