#include "platform/system/WifiInterface.h"

#include <gio/gio.h>

#include <memory>

#include "platform/support/GLibPointers.h"

namespace platform {
namespace {

constexpr int kCallTimeoutMs = 2000; // a hung NetworkManager must not hang the caller
constexpr guint32 kDeviceTypeWifi = 2;
constexpr const char* kBusName = "org.freedesktop.NetworkManager";

struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

Variant call(GDBusConnection* bus, const char* path, const char* interface, const char* method, GVariant* parameters,
    const char* replyType)
{
    return Variant(g_dbus_connection_call_sync(bus, kBusName, path, interface, method, parameters,
        G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, nullptr));
}

// The value of a property when it has the given type, else null.
Variant property(
    GDBusConnection* bus, const char* path, const char* interface, const char* name, const GVariantType* type)
{
    auto reply
        = call(bus, path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name), "(v)");
    if (!reply) {
        return nullptr;
    }
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    Variant owned(value);
    return owned && g_variant_is_of_type(owned.get(), type) ? std::move(owned) : nullptr;
}

std::string networkName(GDBusConnection* bus, const char* devicePath)
{
    auto accessPoint = property(bus, devicePath, "org.freedesktop.NetworkManager.Device.Wireless", "ActiveAccessPoint",
        G_VARIANT_TYPE_OBJECT_PATH);
    if (!accessPoint) {
        return "";
    }
    const gchar* apPath = g_variant_get_string(accessPoint.get(), nullptr);
    if (g_strcmp0(apPath, "/") == 0) {
        return "";
    }
    auto ssid = property(bus, apPath, "org.freedesktop.NetworkManager.AccessPoint", "Ssid", G_VARIANT_TYPE_BYTESTRING);
    if (!ssid) {
        return "";
    }
    gsize length = 0;
    const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(ssid.get(), &length, sizeof(guchar)));
    // A name that is not text is no name.
    if (!bytes || !g_utf8_validate(bytes, static_cast<gssize>(length), nullptr)) {
        return "";
    }
    return std::string(bytes, length);
}

std::optional<WifiInterface> firstWifiDevice(GDBusConnection* bus)
{
    auto devices
        = call(bus, "/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager", "GetDevices", nullptr, "(ao)");
    if (!devices) {
        return std::nullopt;
    }
    GVariantIter* iter = nullptr;
    g_variant_get(devices.get(), "(ao)", &iter);
    const gchar* devicePath = nullptr;
    std::optional<WifiInterface> result;
    while (g_variant_iter_next(iter, "&o", &devicePath)) {
        auto type
            = property(bus, devicePath, "org.freedesktop.NetworkManager.Device", "DeviceType", G_VARIANT_TYPE_UINT32);
        if (!type || g_variant_get_uint32(type.get()) != kDeviceTypeWifi) {
            continue;
        }
        result.emplace();
        auto address = property(
            bus, devicePath, "org.freedesktop.NetworkManager.Device.Wireless", "HwAddress", G_VARIANT_TYPE_STRING);
        if (address) {
            result->hardwareAddress = g_variant_get_string(address.get(), nullptr);
        }
        result->networkName = networkName(bus, devicePath);
        break;
    }
    g_variant_iter_free(iter);
    return result;
}

} // namespace

std::optional<WifiInterface> defaultWifiInterface(const std::string& busAddress)
{
    // A private connection: the shared one would be used from any thread and
    // kept for the whole process for a rare question.
    GCharPtr systemBus;
    if (busAddress.empty()) {
        systemBus.reset(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
        if (!systemBus) {
            return std::nullopt;
        }
    }
    GObjectPtr<GDBusConnection> bus(
        g_dbus_connection_new_for_address_sync(systemBus ? systemBus.get() : busAddress.c_str(),
            static_cast<GDBusConnectionFlags>(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr));
    if (!bus) {
        return std::nullopt;
    }
    auto result = firstWifiDevice(bus.get());
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    return result;
}

} // namespace platform
