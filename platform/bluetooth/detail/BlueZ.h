#pragma once

// Shared by the BlueZ adapters: names, calls and readers of BlueZ's object tree.
// Sources that use GLib already include this.

#include <gio/gio.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::bluetooth::detail {

inline constexpr const char* kBlueZ = "org.bluez";
inline constexpr const char* kAdapter = "org.bluez.Adapter1";
inline constexpr const char* kDevice = "org.bluez.Device1";
inline constexpr const char* kGattService = "org.bluez.GattService1";
inline constexpr const char* kGattCharacteristic = "org.bluez.GattCharacteristic1";
inline constexpr const char* kGattManager = "org.bluez.GattManager1";
inline constexpr const char* kAdvertisingManager = "org.bluez.LEAdvertisingManager1";
inline constexpr int kCallTimeoutMs = 5000;
// The longest attribute value ATT allows.
inline constexpr std::size_t kMaximumAttributeLength = 512;

struct VariantUnref {
    void operator()(GVariant* value) const
    {
        if (value)
            g_variant_unref(value);
    }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// A call to BlueZ on the calling thread; the reply, or null on an error.
GVariant* call(GDBusConnection* bus, const std::string& path, const char* interface, const char* method,
    GVariant* parameters, GError** error = nullptr);
// A property's value, or null.
GVariant* property(GDBusConnection* bus, const std::string& path, const char* interface, const char* name);
// BlueZ's whole object tree (a{oa{sa{sv}}}), or null when BlueZ is not there.
Variant managedObjects(GDBusConnection* bus);
// The path of the first object with an adapter, or "".
std::string firstAdapter(GVariant* objects);
// The GATT objects of the interface whose `parentProperty` names the parent: their UUIDs, in upper case.
std::vector<std::string> gattUuids(
    GVariant* objects, const char* interface, const char* parentProperty, const std::string& parent);
// The path of the first such object with the UUID (in any case), or "".
std::string gattObjectPath(GVariant* objects, const char* interface, const char* parentProperty,
    const std::string& parent, const std::string& uuid);
std::string upperCase(std::string text);
// BlueZ's answer to a read past the end of a value.
bool isInvalidOffset(const GError* error);

} // namespace platform::bluetooth::detail
