#pragma once

// Header only: the tests that use it link testsupport_dbus.

#include <gio/gio.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/DBusStandIn.h"
#include "testsupport/PrivateBus.h"
#include "tools/storebus/UPowerInterface.h"

namespace testsupport {

// A UPower on a message bus of its own (tests of other programs may run a UPower of theirs on the
// shared session bus at the same time). Its device list may change while it runs; the devices
// are of the fixed paths below (and the composite display device, which it always lists too).
class UPowerStandIn {
public:
    static constexpr const char* battery = "/org/freedesktop/UPower/devices/battery_BAT0";
    static constexpr const char* mains = "/org/freedesktop/UPower/devices/line_power_AC";
    static constexpr const char* mouse = "/org/freedesktop/UPower/devices/mouse_dev_1";
    static constexpr const char* displayDevice = "/org/freedesktop/UPower/devices/DisplayDevice";

    struct Device {
        std::string path;
        std::uint32_t type = 0; // 1 mains, 2 battery, 5 mouse
        bool powerSupply = false;
        std::optional<double> energy; // watt-hours
        std::optional<double> energyFull;
        std::optional<double> energyFullDesign;
        std::optional<std::uint32_t> state; // 1 charging, 2 discharging, 4 full
        std::optional<bool> online;
    };

    static Device batteryDevice(double energy, double energyFull, std::uint32_t state)
    {
        return {battery, 2, true, energy, energyFull, 60.0, state, std::nullopt};
    }
    static Device mainsDevice(bool online) { return {mains, 1, true, {}, {}, {}, {}, online}; }
    static Device mouseDevice() { return {mouse, 5, false, 0.5, 1.0, 1.0, 2u, std::nullopt}; }

    explicit UPowerStandIn(std::vector<Device> devices)
        : service_("org.freedesktop.UPower", introspection())
        , listed_(std::make_shared<Listed>())
    {
        service_.addObject("/org/freedesktop/UPower", "org.freedesktop.UPower");
        for (const char* path : {battery, mains, mouse, displayDevice})
            service_.addObject(path, "org.freedesktop.UPower.Device");
        // The composite device, as UPower shows it: a battery that powers nothing by itself.
        setDevice({displayDevice, 2, false, 40.0, 50.0, 60.0, 2u, std::nullopt});
        setDevices(std::move(devices));
        service_.setMethod(
            "org.freedesktop.UPower", "EnumerateDevices", [listed = listed_](const std::string&, GVariant*) {
                const std::lock_guard lock(listed->mutex);
                GVariantBuilder builder;
                g_variant_builder_init(&builder, G_VARIANT_TYPE("ao"));
                g_variant_builder_add(&builder, "o", displayDevice);
                for (const auto& path : listed->paths)
                    g_variant_builder_add(&builder, "o", path.c_str());
                return g_variant_new("(ao)", &builder);
            });
        ok_ = service_.start(address());
    }

    // Whether it owns UPower's name on its bus.
    bool ok() const { return ok_; }
    // The address of its bus.
    std::string address() const { return bus_.address(); }

    // Lists these devices, in this order, with these properties.
    void setDevices(std::vector<Device> devices)
    {
        std::vector<std::string> paths;
        for (const auto& device : devices) {
            setDevice(device);
            paths.push_back(device.path);
        }
        const std::lock_guard lock(listed_->mutex);
        listed_->paths = std::move(paths);
    }

private:
    struct Listed {
        std::mutex mutex;
        std::vector<std::string> paths;
    };

    static std::string introspection() { return tools::storebus::upowerIntrospection; }

    void setDevice(const Device& device)
    {
        const char* interface = "org.freedesktop.UPower.Device";
        const auto& path = device.path;
        auto number = [](const std::optional<double>& value) { return value ? g_variant_new_double(*value) : nullptr; };
        service_.setProperty(path, interface, "Type", g_variant_new_uint32(device.type));
        service_.setProperty(path, interface, "PowerSupply", g_variant_new_boolean(device.powerSupply));
        service_.setProperty(path, interface, "Energy", number(device.energy));
        service_.setProperty(path, interface, "EnergyFull", number(device.energyFull));
        service_.setProperty(path, interface, "EnergyFullDesign", number(device.energyFullDesign));
        service_.setProperty(path, interface, "State", device.state ? g_variant_new_uint32(*device.state) : nullptr);
        service_.setProperty(
            path, interface, "Online", device.online ? g_variant_new_boolean(*device.online) : nullptr);
    }

    PrivateBus bus_; // outlives the service on it
    DBusStandIn service_;
    std::shared_ptr<Listed> listed_;
    bool ok_ = false;
};

} // namespace testsupport
