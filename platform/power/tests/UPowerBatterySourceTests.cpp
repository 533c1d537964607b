#include <gtest/gtest.h>

#include "platform/power/UPowerBatterySource.h"
#include "testsupport/UPowerStandIn.h"

namespace upower_source_tests {

using platform::UPowerBatterySource;
using testsupport::UPowerStandIn;

TEST(UPowerBatterySource, ReadsTheBatteryThatPowersTheSystem)
{
    // A mouse's battery comes first but powers nothing.
    UPowerStandIn upower({UPowerStandIn::mouseDevice(), UPowerStandIn::mainsDevice(true),
        UPowerStandIn::batteryDevice(40.1234, 50.0, 1)});
    ASSERT_TRUE(upower.ok());
    UPowerBatterySource source(upower.address());
    const auto battery = source.findInternalBattery();
    ASSERT_EQ(battery, UPowerStandIn::battery);
    const auto properties = source.readBattery(*battery);
    EXPECT_EQ(properties.currentCapacity, 40123); // milliwatt-hours, rounded
    EXPECT_EQ(properties.maxCapacity, 50000);
    EXPECT_EQ(properties.designCapacity, 60000);
    EXPECT_EQ(properties.isCharging, true);
    EXPECT_EQ(properties.fullyCharged, false);
    EXPECT_EQ(properties.externalConnected, true);
    EXPECT_EQ(source.hasPowerSources(), true);
}

TEST(UPowerBatterySource, StatesAndMissingValues)
{
    UPowerStandIn upower({UPowerStandIn::batteryDevice(50.0, 50.0, 4)});
    ASSERT_TRUE(upower.ok());
    UPowerBatterySource source(upower.address());
    auto properties = source.readBattery(UPowerStandIn::battery);
    EXPECT_EQ(properties.isCharging, false);
    EXPECT_EQ(properties.fullyCharged, true);
    EXPECT_EQ(properties.externalConnected, std::nullopt); // no mains adapter listed

    auto battery = UPowerStandIn::batteryDevice(30.0, 50.0, 2);
    battery.energyFull.reset();
    battery.state = 0; // unknown
    upower.setDevices({battery, UPowerStandIn::mainsDevice(false)});
    properties = source.readBattery(UPowerStandIn::battery);
    EXPECT_EQ(properties.currentCapacity, 30000);
    EXPECT_EQ(properties.maxCapacity, std::nullopt);
    EXPECT_EQ(properties.isCharging, std::nullopt);
    EXPECT_EQ(properties.fullyCharged, std::nullopt);
    EXPECT_EQ(properties.externalConnected, false);
}

TEST(UPowerBatterySource, NoBatteryNoSourcesOrNoAnswer)
{
    // Only the composite display device, which is no power source of its own.
    UPowerStandIn upower({});
    ASSERT_TRUE(upower.ok());
    UPowerBatterySource source(upower.address());
    EXPECT_EQ(source.findInternalBattery(), std::nullopt);
    EXPECT_EQ(source.hasPowerSources(), false);
    upower.setDevices({UPowerStandIn::mouseDevice()});
    EXPECT_EQ(source.findInternalBattery(), std::nullopt);
    EXPECT_EQ(source.hasPowerSources(), false);
    upower.setDevices({UPowerStandIn::mainsDevice(true)});
    EXPECT_EQ(source.findInternalBattery(), std::nullopt);
    EXPECT_EQ(source.hasPowerSources(), true);

    UPowerBatterySource nowhere("unix:path=/nonexistent/bus");
    EXPECT_EQ(nowhere.findInternalBattery(), std::nullopt);
    EXPECT_EQ(nowhere.hasPowerSources(), std::nullopt);
    EXPECT_EQ(nowhere.readBattery(UPowerStandIn::battery).currentCapacity, std::nullopt);
}

} // namespace upower_source_tests
