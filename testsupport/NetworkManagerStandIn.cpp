#include "testsupport/NetworkManagerStandIn.h"

#include <gio/gio.h>

namespace testsupport {
namespace {

const char* kIntrospection = R"XML(
<node>
  <interface name="org.freedesktop.NetworkManager">
    <method name="GetDevices"><arg type="ao" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.NetworkManager.Device">
    <property name="DeviceType" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.NetworkManager.Device.Wireless">
    <property name="HwAddress" type="s" access="read"/>
    <property name="ActiveAccessPoint" type="o" access="read"/>
  </interface>
  <interface name="org.freedesktop.NetworkManager.AccessPoint">
    <property name="Ssid" type="ay" access="read"/>
  </interface>
</node>)XML";

constexpr const char* kManager = "org.freedesktop.NetworkManager";
constexpr const char* kDevice = "org.freedesktop.NetworkManager.Device";
constexpr const char* kWireless = "org.freedesktop.NetworkManager.Device.Wireless";
constexpr const char* kAccessPoint = "org.freedesktop.NetworkManager.AccessPoint";
constexpr const char* kWired = "/org/freedesktop/NetworkManager/Devices/1";
constexpr const char* kWifi = "/org/freedesktop/NetworkManager/Devices/2";
constexpr const char* kJoined = "/org/freedesktop/NetworkManager/AccessPoint/7";

} // namespace

NetworkManagerStandIn::NetworkManagerStandIn(std::optional<Wifi> wifi, const std::string& busAddress)
    : service_(kManager, kIntrospection)
{
    service_.addObject("/org/freedesktop/NetworkManager", kManager);
    service_.addObject(kWired, kDevice);
    service_.setProperty(kWired, kDevice, "DeviceType", g_variant_new_uint32(1)); // ethernet
    const bool hasWifi = wifi.has_value();
    if (wifi) {
        service_.addObject(kWifi, kDevice);
        service_.addObject(kWifi, kWireless);
        service_.addObject(kJoined, kAccessPoint);
        service_.setProperty(kWifi, kDevice, "DeviceType", g_variant_new_uint32(2));
        service_.setProperty(kWifi, kWireless, "HwAddress", g_variant_new_string(wifi->hardwareAddress.c_str()));
        service_.setProperty(
            kWifi, kWireless, "ActiveAccessPoint", g_variant_new_object_path(wifi->networkName ? kJoined : "/"));
        if (wifi->networkName) {
            service_.setProperty(kJoined, kAccessPoint, "Ssid",
                g_variant_new_fixed_array(
                    G_VARIANT_TYPE_BYTE, wifi->networkName->data(), wifi->networkName->size(), 1));
        }
    }
    service_.setMethod(kManager, "GetDevices", [hasWifi](const std::string&, GVariant*) {
        const gchar* devices[] = {kWired, hasWifi ? kWifi : nullptr, nullptr};
        return g_variant_new("(^ao)", devices);
    });
    ok_ = service_.start(busAddress);
}

} // namespace testsupport
