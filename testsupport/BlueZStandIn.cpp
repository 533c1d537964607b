#include "testsupport/BlueZStandIn.h"

#include <gio/gio.h>

#include <algorithm>

namespace vitrane::core::testing {
namespace {

constexpr const char* kServiceObject = "/org/bluez/hci0/dev_C0_FF_EE_00_00_01/service0010";
constexpr const char* kCharacteristicObject = "/org/bluez/hci0/dev_C0_FF_EE_00_00_01/service0010/char0011";
constexpr const char* kOtherServiceObject = "/org/bluez/hci0/dev_C0_FF_EE_00_00_01/service0001";

const char* kBlueZIntrospection = R"XML(
<node>
  <interface name="org.freedesktop.DBus.ObjectManager">
    <method name="GetManagedObjects"><arg type="a{oa{sa{sv}}}" direction="out"/></method>
  </interface>
  <interface name="org.bluez.Adapter1">
    <method name="SetDiscoveryFilter"><arg type="a{sv}" direction="in"/></method>
    <method name="StartDiscovery"/>
    <method name="StopDiscovery"/>
    <property name="Powered" type="b" access="read"/>
  </interface>
  <interface name="org.bluez.GattManager1">
    <method name="RegisterApplication"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/></method>
    <method name="UnregisterApplication"><arg type="o" direction="in"/></method>
  </interface>
  <interface name="org.bluez.LEAdvertisingManager1">
    <method name="RegisterAdvertisement"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/></method>
    <method name="UnregisterAdvertisement"><arg type="o" direction="in"/></method>
  </interface>
  <interface name="org.bluez.Device1">
    <method name="Connect"/>
    <method name="Disconnect"/>
    <property name="Connected" type="b" access="read"/>
    <property name="ServicesResolved" type="b" access="read"/>
  </interface>
  <interface name="org.bluez.GattCharacteristic1">
    <method name="ReadValue"><arg type="a{sv}" direction="in"/><arg type="ay" direction="out"/></method>
  </interface>
</node>)XML";

GVariant* properties(std::initializer_list<std::pair<const char*, GVariant*>> entries)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    for (const auto& [name, value] : entries)
        g_variant_builder_add(&builder, "{sv}", name, value);
    return g_variant_builder_end(&builder);
}

} // namespace

BlueZStandIn::BlueZStandIn(const std::string& busAddress, bool powered, std::string value)
    : value_(std::move(value))
    , powered_(powered)
    , service_("org.bluez", kBlueZIntrospection)
{
    service_.addObject("/", "org.freedesktop.DBus.ObjectManager");
    for (const char* interface : {"org.bluez.Adapter1", "org.bluez.GattManager1", "org.bluez.LEAdvertisingManager1"})
        service_.addObject(adapterPath, interface);
    service_.addObject(tabletPath, "org.bluez.Device1");
    service_.addObject(kCharacteristicObject, "org.bluez.GattCharacteristic1");
    service_.setProperty(adapterPath, "org.bluez.Adapter1", "Powered", g_variant_new_boolean(powered));
    service_.setProperty(tabletPath, "org.bluez.Device1", "Connected", g_variant_new_boolean(false));
    service_.setProperty(tabletPath, "org.bluez.Device1", "ServicesResolved", g_variant_new_boolean(false));
    answerObjectManager();
    answerAdapter();
    answerDevice();
    answerCharacteristic();
    answerManagers();
    ok_ = service_.start(busAddress);
}

void BlueZStandIn::answerObjectManager()
{
    service_.setMethod(
        "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", [this](const std::string&, GVariant*) {
            bool powered = false;
            {
                std::lock_guard lock(mutex_);
                powered = powered_;
            }
            GVariantBuilder objects;
            g_variant_builder_init(&objects, G_VARIANT_TYPE("a{oa{sa{sv}}}"));
            auto add = [&](const char* path, const char* interface, GVariant* props) {
                GVariantBuilder interfaces;
                g_variant_builder_init(&interfaces, G_VARIANT_TYPE("a{sa{sv}}"));
                g_variant_builder_add(&interfaces, "{s@a{sv}}", interface, props);
                g_variant_builder_add(&objects, "{oa{sa{sv}}}", path, &interfaces);
            };
            add(adapterPath, "org.bluez.Adapter1", properties({{"Powered", g_variant_new_boolean(powered)}}));
            add(tabletPath, "org.bluez.Device1", properties({{"Address", g_variant_new_string("C0:FF:EE:00:00:01")}}));
            // BlueZ writes UUIDs in lower case.
            add(kOtherServiceObject, "org.bluez.GattService1",
                properties({{"UUID", g_variant_new_string("00001800-0000-1000-8000-00805f9b34fb")},
                    {"Device", g_variant_new_object_path(tabletPath)}}));
            add(kServiceObject, "org.bluez.GattService1",
                properties({{"UUID", g_variant_new_string("d6056678-af89-48c4-b55b-d3c0d2ce63a6")},
                    {"Device", g_variant_new_object_path(tabletPath)}}));
            add(kCharacteristicObject, "org.bluez.GattCharacteristic1",
                properties({{"UUID", g_variant_new_string("eb5624f0-3e67-466f-9093-fb15045fe2dc")},
                    {"Service", g_variant_new_object_path(kServiceObject)}}));
            return g_variant_new("(a{oa{sa{sv}}})", &objects);
        });
}

void BlueZStandIn::answerAdapter()
{
    service_.setMethod("org.bluez.Adapter1", "SetDiscoveryFilter", [this](const std::string&, GVariant* parameters) {
        GVariant* filter = g_variant_get_child_value(parameters, 0);
        const gchar* transport = nullptr;
        gboolean duplicates = FALSE;
        g_variant_lookup(filter, "Transport", "&s", &transport);
        g_variant_lookup(filter, "DuplicateData", "b", &duplicates);
        {
            std::lock_guard lock(mutex_);
            record_.lowEnergyFilter = g_strcmp0(transport, "le") == 0;
            record_.duplicates = duplicates;
        }
        g_variant_unref(filter);
        note("SetDiscoveryFilter");
        return g_variant_new("()");
    });
    for (const char* name : {"StartDiscovery", "StopDiscovery"}) {
        service_.setMethod("org.bluez.Adapter1", name, [this, name](const std::string&, GVariant*) {
            note(name);
            return g_variant_new("()");
        });
    }
}

void BlueZStandIn::answerDevice()
{
    service_.setMethod("org.bluez.Device1", "Connect", [this](const std::string&, GVariant*) {
        note("Connect");
        changed(tabletPath, "org.bluez.Device1", "Connected", g_variant_new_boolean(true));
        changed(tabletPath, "org.bluez.Device1", "ServicesResolved", g_variant_new_boolean(true));
        return g_variant_new("()");
    });
    service_.setMethod("org.bluez.Device1", "Disconnect", [this](const std::string&, GVariant*) {
        note("Disconnect");
        changed(tabletPath, "org.bluez.Device1", "ServicesResolved", g_variant_new_boolean(false));
        changed(tabletPath, "org.bluez.Device1", "Connected", g_variant_new_boolean(false));
        return g_variant_new("()");
    });
}

void BlueZStandIn::answerCharacteristic()
{
    service_.setMethod(
        "org.bluez.GattCharacteristic1", "ReadValue", [this](const std::string&, GVariant* parameters) -> GVariant* {
            GVariant* options = g_variant_get_child_value(parameters, 0);
            guint16 offset = 0;
            g_variant_lookup(options, "offset", "q", &offset);
            g_variant_unref(options);
            {
                std::lock_guard lock(mutex_);
                record_.readOffsets.push_back(offset);
            }
            note("ReadValue");
            if (offset > value_.size())
                return nullptr;
            const std::string chunk = value_.substr(offset, 8);
            return g_variant_new(
                "(@ay)", g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, chunk.data(), chunk.size(), 1));
        });
}

void BlueZStandIn::answerManagers()
{
    service_.setMethod(
        "org.bluez.GattManager1", "RegisterApplication", [this](const std::string&, GVariant* parameters) {
            const gchar* path = nullptr;
            g_variant_get(parameters, "(&o@a{sv})", &path, nullptr);
            {
                std::lock_guard lock(mutex_);
                record_.application = path;
            }
            note("RegisterApplication");
            return g_variant_new("()");
        });
    service_.setMethod(
        "org.bluez.LEAdvertisingManager1", "RegisterAdvertisement", [this](const std::string&, GVariant* parameters) {
            const gchar* path = nullptr;
            g_variant_get(parameters, "(&o@a{sv})", &path, nullptr);
            {
                std::lock_guard lock(mutex_);
                record_.advertisement = path;
            }
            note("RegisterAdvertisement");
            return g_variant_new("()");
        });
    for (auto [interface, name] : {std::pair{"org.bluez.GattManager1", "UnregisterApplication"},
             std::pair{"org.bluez.LEAdvertisingManager1", "UnregisterAdvertisement"}}) {
        service_.setMethod(interface, name, [this, name = name](const std::string&, GVariant*) {
            note(name);
            return g_variant_new("()");
        });
    }
}

void BlueZStandIn::changed(const char* path, const char* interface, const char* name, GVariant* value)
{
    g_variant_ref_sink(value);
    service_.setProperty(path, interface, name, g_variant_ref(value));
    GVariantBuilder invalidated;
    g_variant_builder_init(&invalidated, G_VARIANT_TYPE("as"));
    service_.emitSignal(path, "org.freedesktop.DBus.Properties", "PropertiesChanged",
        g_variant_new("(s@a{sv}as)", interface, properties({{name, value}}), &invalidated));
    g_variant_unref(value);
}

void BlueZStandIn::setPowered(bool powered)
{
    {
        std::lock_guard lock(mutex_);
        powered_ = powered;
    }
    changed(adapterPath, "org.bluez.Adapter1", "Powered", g_variant_new_boolean(powered));
}

void BlueZStandIn::advertise(int rssi)
{
    GVariantBuilder invalidated;
    g_variant_builder_init(&invalidated, G_VARIANT_TYPE("as"));
    service_.emitSignal(tabletPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
        g_variant_new("(s@a{sv}as)", "org.bluez.Device1",
            properties({{"RSSI", g_variant_new_int16(static_cast<gint16>(rssi))}}), &invalidated));
}

void BlueZStandIn::note(const std::string& call)
{
    std::lock_guard lock(mutex_);
    record_.calls.push_back(call);
}

BlueZStandIn::Record BlueZStandIn::record() const
{
    std::lock_guard lock(mutex_);
    return record_;
}

int BlueZStandIn::count(const std::string& call) const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(record_.calls.begin(), record_.calls.end(), call));
}

} // namespace vitrane::core::testing
