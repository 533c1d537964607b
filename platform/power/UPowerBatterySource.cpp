#include "platform/power/UPowerBatterySource.h"

#include <gio/gio.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "platform/support/GLibPointers.h"

namespace platform {
namespace {

constexpr int kCallTimeoutMs = 2000; // a hung UPower must not hang the caller
constexpr const char* kBusName = "org.freedesktop.UPower";
constexpr const char* kManagerPath = "/org/freedesktop/UPower";
constexpr const char* kManager = "org.freedesktop.UPower";
constexpr const char* kDevice = "org.freedesktop.UPower.Device";
constexpr const char* kDisplayDevice = "/org/freedesktop/UPower/devices/DisplayDevice";

// UPower's device types and battery states.
constexpr guint32 kTypeLinePower = 1;
constexpr guint32 kTypeBattery = 2;
constexpr guint32 kStateCharging = 1;
constexpr guint32 kStateFullyCharged = 4;

struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

Variant call(GDBusConnection* bus, const char* path, const char* interface, const char* method, GVariant* parameters,
    const char* replyType)
{
    return Variant(g_dbus_connection_call_sync(bus, kBusName, path, interface, method, parameters,
        G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr));
}

// A device property when it has the given type, else null.
Variant property(GDBusConnection* bus, const std::string& path, const char* name, const GVariantType* type)
{
    auto reply = call(
        bus, path.c_str(), "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", kDevice, name), "(v)");
    if (!reply)
        return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    Variant owned(value);
    return owned && g_variant_is_of_type(owned.get(), type) ? std::move(owned) : nullptr;
}

std::optional<guint32> unsignedProperty(GDBusConnection* bus, const std::string& path, const char* name)
{
    auto value = property(bus, path, name, G_VARIANT_TYPE_UINT32);
    return value ? std::optional(g_variant_get_uint32(value.get())) : std::nullopt;
}

std::optional<bool> booleanProperty(GDBusConnection* bus, const std::string& path, const char* name)
{
    auto value = property(bus, path, name, G_VARIANT_TYPE_BOOLEAN);
    return value ? std::optional<bool>(g_variant_get_boolean(value.get())) : std::nullopt;
}

// Watt-hours as whole milliwatt-hours; nothing for a value no integer holds.
std::optional<std::int64_t> milliwattHours(GDBusConnection* bus, const std::string& path, const char* name)
{
    auto value = property(bus, path, name, G_VARIANT_TYPE_DOUBLE);
    if (!value)
        return std::nullopt;
    const double scaled = std::round(g_variant_get_double(value.get()) * 1000);
    constexpr double limit = 9.2e18; // within the 64-bit range
    if (!std::isfinite(scaled) || std::fabs(scaled) > limit)
        return std::nullopt;
    return static_cast<std::int64_t>(scaled);
}

// The devices UPower lists, without its composite display device; nothing when it does not answer.
std::optional<std::vector<std::string>> devices(GDBusConnection* bus)
{
    auto reply = call(bus, kManagerPath, kManager, "EnumerateDevices", nullptr, "(ao)");
    if (!reply)
        return std::nullopt;
    std::vector<std::string> paths;
    GVariantIter* iter = nullptr;
    g_variant_get(reply.get(), "(ao)", &iter);
    const gchar* path = nullptr;
    while (g_variant_iter_next(iter, "&o", &path)) {
        if (g_strcmp0(path, kDisplayDevice) != 0)
            paths.emplace_back(path);
    }
    g_variant_iter_free(iter);
    return paths;
}

} // namespace

UPowerBatterySource::UPowerBatterySource(std::string busAddress)
    : busAddress_(std::move(busAddress))
{
}

UPowerBatterySource::~UPowerBatterySource()
{
    if (bus_) {
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
    }
}

GDBusConnection* UPowerBatterySource::connection()
{
    const std::lock_guard lock(mutex_);
    if (bus_ && g_dbus_connection_is_closed(bus_)) {
        g_object_unref(bus_);
        bus_ = nullptr;
    }
    if (!bus_) {
        // A private connection: the shared one would be kept for the whole process by whoever
        // made it first.
        GCharPtr systemBus;
        if (busAddress_.empty()) {
            systemBus.reset(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
            if (!systemBus)
                return nullptr;
        }
        bus_ = g_dbus_connection_new_for_address_sync(systemBus ? systemBus.get() : busAddress_.c_str(),
            static_cast<GDBusConnectionFlags>(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!bus_)
            return nullptr;
    }
    return static_cast<GDBusConnection*>(g_object_ref(bus_));
}

std::optional<std::string> UPowerBatterySource::findInternalBattery()
{
    GObjectPtr<GDBusConnection> bus(connection());
    if (!bus)
        return std::nullopt;
    const auto paths = devices(bus.get());
    if (!paths)
        return std::nullopt;
    for (const auto& path : *paths) {
        // A mouse or a phone has a battery too, but does not power the system.
        if (unsignedProperty(bus.get(), path, "Type") == kTypeBattery
            && booleanProperty(bus.get(), path, "PowerSupply") == true)
            return path;
    }
    return std::nullopt;
}

BatteryProperties UPowerBatterySource::readBattery(const std::string& battery)
{
    BatteryProperties properties;
    GObjectPtr<GDBusConnection> bus(connection());
    if (!bus)
        return properties;
    properties.currentCapacity = milliwattHours(bus.get(), battery, "Energy");
    properties.maxCapacity = milliwattHours(bus.get(), battery, "EnergyFull");
    properties.designCapacity = milliwattHours(bus.get(), battery, "EnergyFullDesign");
    // An unknown state (0) tells neither.
    if (const auto state = unsignedProperty(bus.get(), battery, "State"); state && *state != 0) {
        properties.isCharging = *state == kStateCharging;
        properties.fullyCharged = *state == kStateFullyCharged;
    }
    if (const auto paths = devices(bus.get())) {
        for (const auto& path : *paths) {
            if (unsignedProperty(bus.get(), path, "Type") == kTypeLinePower) {
                properties.externalConnected = booleanProperty(bus.get(), path, "Online");
                break;
            }
        }
    }
    return properties;
}

std::optional<bool> UPowerBatterySource::hasPowerSources()
{
    GObjectPtr<GDBusConnection> bus(connection());
    if (!bus)
        return std::nullopt;
    const auto paths = devices(bus.get());
    if (!paths)
        return std::nullopt;
    for (const auto& path : *paths) {
        if (booleanProperty(bus.get(), path, "PowerSupply") == true)
            return true;
    }
    return false;
}

} // namespace platform
