#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// What the system tells about one battery. A value it does not give, or gives in another form,
// stays empty.
struct BatteryProperties {
    // Milliwatt-hours.
    std::optional<std::int64_t> currentCapacity;
    std::optional<std::int64_t> maxCapacity;
    std::optional<std::int64_t> designCapacity;
    std::optional<bool> externalConnected; // mains power is connected
    std::optional<bool> isCharging;
    std::optional<bool> fullyCharged;
};

// Where the machine's internal battery is read from.
class BatterySource {
public:
    virtual ~BatterySource() = default;

    // The first battery that powers the system, as a handle for readBattery(); nothing when the
    // machine has none or the system does not answer.
    virtual std::optional<std::string> findInternalBattery() = 0;
    // The battery's properties now.
    virtual BatteryProperties readBattery(const std::string& battery) = 0;
    // Whether the system lists any supply of power (a battery, a mains adapter, a UPS); nothing
    // when it does not answer.
    virtual std::optional<bool> hasPowerSources() = 0;
};

} // namespace platform
