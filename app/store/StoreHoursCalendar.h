#pragma once

#include <chrono>
#include <optional>

#include "content/dataservices/StoreHours.h"

namespace vitrane::app {

// The entry of the hours' days for the date's calendar day in the store's time zone (the
// system's zone when the hours name one that is not known): the first entry whose midnight moment
// falls on that local date, whatever its time of day; none when no entry does.
std::optional<vitrane::core::Store::Day> day(
    const vitrane::core::Store::StoreHours& hours, std::chrono::system_clock::time_point date);

} // namespace vitrane::app
