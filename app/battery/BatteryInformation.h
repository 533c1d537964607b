#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vitrane::app::battery {

// One reading of the internal battery; a value the system did not give stays empty.
struct BatteryInformation {
    std::optional<std::string> name; // never filled by the reader
    // Milliwatt-hours.
    std::optional<std::int64_t> currentCapacity;
    std::optional<std::int64_t> maxCapacity;
    std::optional<std::int64_t> designCapacity;
    std::optional<bool> acPowered;
    std::optional<bool> isCharging;
    std::optional<bool> isCharged;

    // current / maximum x 100, not clamped (a worn battery's reading may pass 100); empty when a
    // capacity is missing or the maximum is not positive.
    std::optional<double> chargePercentage() const;
};

} // namespace vitrane::app::battery
