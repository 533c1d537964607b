#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/power/BatterySource.h"

typedef struct _GDBusConnection GDBusConnection;

namespace platform {

// The battery as UPower describes it on the system bus: the first battery device that powers
// the system. Its energies (watt-hours) are given as whole milliwatt-hours; its state says
// whether it charges or is full; the mains adapter's "Online" says whether power is connected.
// UPower's composite display device is not a power source of its own and is never counted.
// Calls time out after two seconds. Callable from any thread.
class UPowerBatterySource final : public BatterySource {
public:
    // `busAddress` empty: the system bus.
    explicit UPowerBatterySource(std::string busAddress = {});
    ~UPowerBatterySource() override;
    UPowerBatterySource(const UPowerBatterySource&) = delete;
    UPowerBatterySource& operator=(const UPowerBatterySource&) = delete;

    std::optional<std::string> findInternalBattery() override;
    BatteryProperties readBattery(const std::string& battery) override;
    std::optional<bool> hasPowerSources() override;

private:
    // The connection, opened on first use and again after it closed; null when there is no bus.
    GDBusConnection* connection();

    std::string busAddress_;
    std::mutex mutex_;
    GDBusConnection* bus_ = nullptr;
};

} // namespace platform
