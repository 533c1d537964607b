#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/battery/InternalBattery.h"
#include "platform/power/UPowerBatterySource.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/UPowerStandIn.h"

namespace internal_battery_tests {

using namespace std::chrono_literals;
using testsupport::UPowerStandIn;
using vitrane::app::battery::BatteryInformation;
using vitrane::app::battery::InternalBattery;

class InternalBatteryTest : public ::testing::Test {
protected:
    // The monitor over a stand-in UPower listing these devices.
    void start(std::vector<UPowerStandIn::Device> devices)
    {
        upower_ = std::make_unique<UPowerStandIn>(std::move(devices));
        ASSERT_TRUE(upower_->ok());
        battery_
            = std::make_unique<InternalBattery>(std::make_shared<platform::UPowerBatterySource>(upower_->address()));
    }
    // Moves time on and lets the sampling timer's ticks run.
    void pass(std::chrono::nanoseconds delta)
    {
        clock_.advance(delta);
        testsupport::drainMainLoop();
    }

    platform::ManualClock clock_;
    platform::ScopedClock installed_{clock_};
    std::unique_ptr<UPowerStandIn> upower_;
    std::unique_ptr<InternalBattery> battery_;
};

TEST_F(InternalBatteryTest, NoBatteryGivesNothingAndRecordsNothing)
{
    start({UPowerStandIn::mouseDevice()});
    EXPECT_EQ(battery_->fetchBatteryInformation(), std::nullopt);
    pass(60s);
    pass(60s);
    EXPECT_TRUE(battery_->batteryChargeData().empty());
    EXPECT_EQ(battery_->chargeRate(), std::nullopt);
    EXPECT_FALSE(battery_->internalBatteryPresent());
}

TEST_F(InternalBatteryTest, ReadsDischargingChargingAndFull)
{
    struct Row {
        std::vector<UPowerStandIn::Device> devices;
        bool acPowered;
        bool isCharging;
        bool isCharged;
        double percentage;
    };
    const Row rows[] = {
        {{UPowerStandIn::mainsDevice(false), UPowerStandIn::batteryDevice(40, 50, 2)}, false, false, false, 80},
        {{UPowerStandIn::mainsDevice(true), UPowerStandIn::batteryDevice(25, 50, 1)}, true, true, false, 50},
        {{UPowerStandIn::mainsDevice(true), UPowerStandIn::batteryDevice(50, 50, 4)}, true, false, true, 100},
    };
    for (const auto& row : rows) {
        start(row.devices);
        const auto reading = battery_->fetchBatteryInformation();
        ASSERT_TRUE(reading.has_value());
        EXPECT_EQ(reading->name, std::nullopt);
        EXPECT_EQ(reading->maxCapacity, 50000);
        EXPECT_EQ(reading->designCapacity, 60000);
        EXPECT_EQ(reading->acPowered, row.acPowered);
        EXPECT_EQ(reading->isCharging, row.isCharging);
        EXPECT_EQ(reading->isCharged, row.isCharged);
        EXPECT_EQ(reading->chargePercentage(), row.percentage);
        EXPECT_TRUE(battery_->internalBatteryPresent());
    }
}

TEST_F(InternalBatteryTest, ChargePercentageIsUnclampedAndNeedsAPositiveMaximum)
{
    EXPECT_EQ((BatteryInformation{{}, 60, 50, {}, {}, {}, {}}.chargePercentage()), 120.0);
    EXPECT_EQ((BatteryInformation{{}, 10, 0, {}, {}, {}, {}}.chargePercentage()), std::nullopt);
    EXPECT_EQ((BatteryInformation{{}, 10, -5, {}, {}, {}, {}}.chargePercentage()), std::nullopt);
    EXPECT_EQ((BatteryInformation{{}, {}, 50, {}, {}, {}, {}}.chargePercentage()), std::nullopt);
    EXPECT_EQ((BatteryInformation{{}, 10, {}, {}, {}, {}, {}}.chargePercentage()), std::nullopt);

    // A battery that reports no full energy is read, and its sample skipped.
    start({UPowerStandIn::batteryDevice(30, 0, 2)});
    const auto reading = battery_->fetchBatteryInformation();
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->maxCapacity, 0);
    EXPECT_EQ(reading->chargePercentage(), std::nullopt);
    pass(60s);
    EXPECT_TRUE(battery_->batteryChargeData().empty());

    upower_->setDevices({UPowerStandIn::batteryDevice(60, 50, 1)});
    EXPECT_EQ(battery_->fetchBatteryInformation()->chargePercentage(), 120.0);
    pass(60s);
    ASSERT_EQ(battery_->batteryChargeData().size(), 1u);
    EXPECT_EQ(battery_->batteryChargeData().begin()->second, 120.0);
}

TEST_F(InternalBatteryTest, SamplesEveryMinuteAndGivesTheRateOverTheWholeRecord)
{
    start({UPowerStandIn::batteryDevice(40, 50, 2)});
    const auto created = clock_.now();
    pass(59s);
    EXPECT_TRUE(battery_->batteryChargeData().empty());
    pass(1s);
    ASSERT_EQ(battery_->batteryChargeData().size(), 1u);
    EXPECT_EQ(battery_->batteryChargeData().begin()->first, created + 60s);
    EXPECT_EQ(battery_->batteryChargeData().begin()->second, 80.0);
    EXPECT_EQ(battery_->chargeRate(), std::nullopt);

    upower_->setDevices({UPowerStandIn::batteryDevice(35, 50, 2)});
    pass(3600s); // the missed ticks come as one, an hour after the first sample
    ASSERT_EQ(battery_->batteryChargeData().size(), 2u);
    auto rate = battery_->chargeRate();
    ASSERT_TRUE(rate.has_value());
    EXPECT_DOUBLE_EQ(rate->rate, 10.0);
    EXPECT_EQ(rate->duration, 3600s);

    // Charging gives a negative rate; the oldest sample stays.
    upower_->setDevices({UPowerStandIn::batteryDevice(45, 50, 1)});
    pass(3600s);
    ASSERT_EQ(battery_->batteryChargeData().size(), 3u);
    rate = battery_->chargeRate();
    ASSERT_TRUE(rate.has_value());
    EXPECT_DOUBLE_EQ(rate->rate, -5.0);
    EXPECT_EQ(rate->duration, 7200s);

    // Releasing the monitor stops its sampling.
    battery_.reset();
    pass(60s);
}

TEST_F(InternalBatteryTest, PowerSourcesAreAskedForOnce)
{
    start({});
    EXPECT_FALSE(battery_->internalBatteryPresent());
    upower_->setDevices({UPowerStandIn::mainsDevice(true), UPowerStandIn::batteryDevice(40, 50, 1)});
    EXPECT_FALSE(battery_->internalBatteryPresent());
    EXPECT_TRUE(battery_->fetchBatteryInformation().has_value());

    InternalBattery fresh(std::make_shared<platform::UPowerBatterySource>(upower_->address()));
    EXPECT_TRUE(fresh.internalBatteryPresent());
    InternalBattery unanswered(std::make_shared<platform::UPowerBatterySource>("unix:path=/nonexistent/bus"));
    EXPECT_FALSE(unanswered.internalBatteryPresent());
    EXPECT_EQ(unanswered.fetchBatteryInformation(), std::nullopt);
}

} // namespace internal_battery_tests
