#include "app/battery/BatteryInformation.h"

namespace vitrane::app::battery {

std::optional<double> BatteryInformation::chargePercentage() const
{
    if (!currentCapacity || !maxCapacity || *maxCapacity <= 0)
        return std::nullopt;
    return static_cast<double>(*currentCapacity) / static_cast<double>(*maxCapacity) * 100;
}

} // namespace vitrane::app::battery
