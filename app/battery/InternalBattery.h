#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include "app/battery/BatteryInformation.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/time/Clock.h"

namespace platform {
class BatterySource;
}

namespace vitrane::app::battery {

// Reads the machine's internal battery and records its charge once a minute, on the main
// queue, for as long as it lives. Used from the main thread.
class InternalBattery {
public:
    // The charge change between the oldest and the newest sample: percent per hour (positive while
    // discharging, negative while charging) over the time between them.
    struct ChargeRate {
        double rate = 0;
        std::chrono::duration<double> duration{};
    };

    // UPower on the system bus.
    InternalBattery();
    explicit InternalBattery(std::shared_ptr<platform::BatterySource> source);
    ~InternalBattery();
    InternalBattery(const InternalBattery&) = delete;
    InternalBattery& operator=(const InternalBattery&) = delete;

    // A new reading, or nothing when the machine has no internal battery.
    std::optional<BatteryInformation> fetchBatteryInformation();
    // Whether the system lists any power source (false when it does not answer); asked once.
    bool internalBatteryPresent();
    // Nothing with fewer than two samples.
    std::optional<ChargeRate> chargeRate() const;
    // The samples in percent, by the time they were taken; never removed.
    const std::map<platform::Clock::WallTime, double>& batteryChargeData() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    platform::DispatchSourceTimer timer_;
};

} // namespace vitrane::app::battery
