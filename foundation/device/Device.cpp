#include "foundation/device/Device.h"

#include <gio/gio.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <optional>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace foundation {
namespace {

constexpr int kCallTimeoutMs = 2000; // a hung NetworkManager must not hang the caller
constexpr guint32 kDeviceTypeWifi = 2;
constexpr const char* kBusName = "org.freedesktop.NetworkManager";

// A value of a KEY=VALUE file (os-release, machine-info), unquoted.
std::optional<std::string> keyValue(const char* path, std::string_view key)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=') {
            continue;
        }
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return std::nullopt;
}

// The number of leading dotted numbers of a version text ("12.11" has 2).
int numberCount(std::string_view version)
{
    int count = 0;
    std::size_t position = 0;
    while (position < version.size() && std::isdigit(static_cast<unsigned char>(version[position]))) {
        ++count;
        while (position < version.size() && std::isdigit(static_cast<unsigned char>(version[position]))) {
            ++position;
        }
        if (position + 1 >= version.size() || version[position] != '.') {
            break;
        }
        ++position;
    }
    return count;
}

// True when `fuller` states the release of `version` with more numbers:
// "12.11" refines "12", "13.1" does not.
bool refines(std::string_view fuller, std::string_view version)
{
    const int numbers = numberCount(version);
    if (numbers == 0 || numberCount(fuller) <= numbers) {
        return false;
    }
    const auto head = version.substr(0, version.find_first_not_of("0123456789."));
    return fuller.substr(0, head.size()) == head && fuller.size() > head.size() && fuller[head.size()] == '.';
}

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using Connection = std::unique_ptr<GDBusConnection, ObjectUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;

Variant call(GDBusConnection* bus, const char* path, const char* interface, const char* method, GVariant* parameters,
    const char* replyType)
{
    GVariant* reply = g_dbus_connection_call_sync(bus, kBusName, path, interface, method, parameters,
        G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, nullptr);
    return Variant(reply);
}

// The value of a property, or null.
Variant property(GDBusConnection* bus, const char* path, const char* interface, const char* name)
{
    auto reply
        = call(bus, path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name), "(v)");
    if (!reply) {
        return nullptr;
    }
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    return Variant(value);
}

std::string ssidOfFirstWifiDevice(GDBusConnection* bus)
{
    auto devices
        = call(bus, "/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager", "GetDevices", nullptr, "(ao)");
    if (!devices) {
        return "";
    }
    GVariantIter* iter = nullptr;
    g_variant_get(devices.get(), "(ao)", &iter);
    const gchar* devicePath = nullptr;
    std::string result;
    while (g_variant_iter_next(iter, "&o", &devicePath)) {
        auto type = property(bus, devicePath, "org.freedesktop.NetworkManager.Device", "DeviceType");
        if (!type || !g_variant_is_of_type(type.get(), G_VARIANT_TYPE_UINT32)
            || g_variant_get_uint32(type.get()) != kDeviceTypeWifi) {
            continue;
        }
        // The first Wi-Fi device is the default interface: its network or nothing.
        auto accessPoint
            = property(bus, devicePath, "org.freedesktop.NetworkManager.Device.Wireless", "ActiveAccessPoint");
        if (accessPoint && g_variant_is_of_type(accessPoint.get(), G_VARIANT_TYPE_OBJECT_PATH)) {
            const gchar* apPath = g_variant_get_string(accessPoint.get(), nullptr);
            if (g_strcmp0(apPath, "/") != 0) {
                auto ssid = property(bus, apPath, "org.freedesktop.NetworkManager.AccessPoint", "Ssid");
                if (ssid && g_variant_is_of_type(ssid.get(), G_VARIANT_TYPE_BYTESTRING)) {
                    gsize length = 0;
                    const auto* bytes
                        = static_cast<const char*>(g_variant_get_fixed_array(ssid.get(), &length, sizeof(guchar)));
                    // A name that is not text is no name.
                    if (bytes && g_utf8_validate(bytes, static_cast<gssize>(length), nullptr)) {
                        result.assign(bytes, length);
                    }
                }
            }
        }
        break;
    }
    g_variant_iter_free(iter);
    return result;
}

} // namespace

std::string Device::name()
{
    if (auto pretty = keyValue("/etc/machine-info", "PRETTY_HOSTNAME"); pretty && !pretty->empty()) {
        return *pretty;
    }
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) {
        return "";
    }
    return host;
}

std::string Device::operatingSystemVersion()
{
    return operatingSystemVersion("");
}

std::string Device::operatingSystemVersion(const std::string& root)
{
    std::string osRelease;
    std::optional<std::string> stated;
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        osRelease = root + path;
        stated = keyValue(osRelease.c_str(), "VERSION_ID");
        if (stated && !stated->empty()) {
            break;
        }
    }
    if (!stated || stated->empty()) {
        struct utsname system { };
        return formatVersion(::uname(&system) == 0 ? system.release : "");
    }
    // VERSION_ID may name only the major release ("12"). What states the same
    // release more fully wins: VERSION ("22.04.3 LTS (...)") or Debian's
    // /etc/debian_version ("12.11"; "trixie/sid" and the like are no version).
    std::string best = *stated;
    std::vector<std::string> fuller;
    if (auto version = keyValue(osRelease.c_str(), "VERSION")) {
        fuller.push_back(*version);
    }
    std::ifstream debian(root + "/etc/debian_version");
    if (std::string line; std::getline(debian, line)) {
        fuller.push_back(line);
    }
    for (const auto& candidate : fuller) {
        if (refines(candidate, best)) {
            best = candidate;
        }
    }
    return formatVersion(best);
}

std::string Device::formatVersion(std::string_view version)
{
    long parts[3] = {0, 0, 0};
    std::size_t position = 0;
    for (int index = 0; index < 3; ++index) {
        if (position >= version.size() || !std::isdigit(static_cast<unsigned char>(version[position]))) {
            break;
        }
        long value = 0;
        while (position < version.size() && std::isdigit(static_cast<unsigned char>(version[position]))) {
            value = value < 100'000'000 ? value * 10 + (version[position] - '0') : value;
            ++position;
        }
        parts[index] = value;
        if (position >= version.size() || version[position] != '.') {
            break;
        }
        ++position;
    }
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

std::string Device::wifiNetworkName()
{
    // A private connection: the shared one would be used from any thread and
    // kept for the whole process for a rare question.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    if (!address) {
        return "";
    }
    std::string result = wifiNetworkName(address);
    g_free(address);
    return result;
}

std::string Device::wifiNetworkName(const std::string& busAddress)
{
    Connection bus(g_dbus_connection_new_for_address_sync(busAddress.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
    if (!bus) {
        return "";
    }
    std::string result = ssidOfFirstWifiDevice(bus.get());
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    return result;
}

} // namespace foundation
