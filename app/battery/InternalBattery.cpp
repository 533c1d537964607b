#include "app/battery/InternalBattery.h"

#include <string>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/power/UPowerBatterySource.h"

namespace vitrane::app::battery {
namespace {

constexpr std::chrono::seconds kSamplingInterval{60};

} // namespace

struct InternalBattery::State {
    std::shared_ptr<platform::BatterySource> source;
    // The battery being read, during one fetch only.
    std::optional<std::string> serviceInternal;
    bool internalChecked = false;
    bool hasInternalBattery = false;
    std::map<platform::Clock::WallTime, double> batteryChargeData;

    std::optional<BatteryInformation> fetchBatteryInformation()
    {
        serviceInternal = source->findInternalBattery();
        std::optional<BatteryInformation> information;
        if (serviceInternal)
            information = readBatteryInformation();
        serviceInternal.reset();
        return information;
    }

    BatteryInformation readBatteryInformation() const
    {
        const auto properties = source->readBattery(*serviceInternal);
        BatteryInformation information;
        information.currentCapacity = properties.currentCapacity;
        information.maxCapacity = properties.maxCapacity;
        information.designCapacity = properties.designCapacity;
        information.acPowered = properties.externalConnected;
        information.isCharging = properties.isCharging;
        information.isCharged = properties.fullyCharged;
        return information;
    }

    void takeSample()
    {
        const auto information = fetchBatteryInformation();
        if (!information || !information->currentCapacity || !information->maxCapacity || *information->maxCapacity < 1)
            return;
        batteryChargeData[platform::Clock::current().now()]
            = static_cast<double>(*information->currentCapacity) / static_cast<double>(*information->maxCapacity) * 100;
    }
};

InternalBattery::InternalBattery()
    : InternalBattery(std::make_shared<platform::UPowerBatterySource>())
{
}

InternalBattery::InternalBattery(std::shared_ptr<platform::BatterySource> source)
    : state_(std::make_shared<State>())
    , timer_(platform::DispatchQueue::main())
{
    state_->source = std::move(source);
    timer_.setEventHandler([weak = std::weak_ptr<State>(state_)] {
        if (const auto state = weak.lock())
            state->takeSample();
    });
    timer_.schedule(platform::DispatchTime::now() + kSamplingInterval, kSamplingInterval);
    timer_.resume();
}

InternalBattery::~InternalBattery()
{
    timer_.cancel();
}

std::optional<BatteryInformation> InternalBattery::fetchBatteryInformation()
{
    return state_->fetchBatteryInformation();
}

bool InternalBattery::internalBatteryPresent()
{
    if (!state_->internalChecked) {
        state_->hasInternalBattery = state_->source->hasPowerSources().value_or(false);
        state_->internalChecked = true;
    }
    return state_->hasInternalBattery;
}

std::optional<InternalBattery::ChargeRate> InternalBattery::chargeRate() const
{
    const auto& samples = state_->batteryChargeData;
    if (samples.size() < 2)
        return std::nullopt;
    // The map keeps its samples in time order.
    const auto& [oldestTime, oldest] = *samples.begin();
    const auto& [newestTime, newest] = *samples.rbegin();
    const std::chrono::duration<double> elapsed = newestTime - oldestTime;
    const double hours = elapsed.count() / 3600;
    return ChargeRate{(oldest - newest) / hours, elapsed};
}

const std::map<platform::Clock::WallTime, double>& InternalBattery::batteryChargeData() const
{
    return state_->batteryChargeData;
}

} // namespace vitrane::app::battery
