#include <gtest/gtest.h>

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "foundation/device/Device.h"
#include "testsupport/TempFolder.h"

using namespace foundation;

TEST(Device, VersionsAlwaysHaveThreeNumbers)
{
    struct Row {
        const char* input;
        const char* expected;
    };
    for (const Row& row : {Row{"12", "12.0.0"}, Row{"14.5", "14.5.0"}, Row{"14.5.1", "14.5.1"},
             Row{"6.1.0-18-amd64", "6.1.0"}, Row{"22.04.3.9", "22.4.3"}, Row{"", "0.0.0"}, Row{"rolling", "0.0.0"}}) {
        EXPECT_EQ(Device::formatVersion(row.input), row.expected) << row.input;
    }
    std::string version = Device::operatingSystemVersion();
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    EXPECT_FALSE(Device::name().empty());
}

TEST(Device, VersionIsTheFullestTheSystemStates)
{
    struct Row {
        const char* osRelease;
        const char* debianVersion; // null: no such file
        const char* expected;
    };
    for (const Row& row : {
             Row{"VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n", "12.11\n", "12.11.0"},
             Row{"VERSION_ID=\"12\"\n", "12.4.1", "12.4.1"},
             Row{"VERSION_ID=\"12\"\n", nullptr, "12.0.0"},
             Row{"VERSION_ID=\"13\"\n", "trixie/sid\n", "13.0.0"}, // a testing release names no number
             Row{"VERSION_ID=\"12\"\n", "13.1\n", "12.0.0"}, // another release: os-release holds
             Row{"VERSION_ID=\"22.04\"\nVERSION=\"22.04.3 LTS (Jammy Jellyfish)\"\n", "bookworm/sid\n", "22.4.3"},
             Row{"VERSION_ID=39\n", nullptr, "39.0.0"},
         }) {
        testsupport::TempFolder root;
        std::filesystem::create_directories(root.path() / "etc");
        std::ofstream(root.path() / "etc/os-release") << "NAME=\"Some Linux\"\n" << row.osRelease;
        if (row.debianVersion) {
            std::ofstream(root.path() / "etc/debian_version") << row.debianVersion;
        }
        EXPECT_EQ(Device::operatingSystemVersion(root.path().string()), row.expected) << row.osRelease;
    }

    // This machine: a Debian system states its point release in /etc/debian_version.
    std::ifstream debian("/etc/debian_version");
    std::string stated;
    if (std::getline(debian, stated) && !stated.empty() && std::isdigit(static_cast<unsigned char>(stated[0]))) {
        EXPECT_EQ(Device::operatingSystemVersion(), Device::formatVersion(stated));
    }
}

namespace {

// A stand-in NetworkManager with one wired and one Wi-Fi device, served on the
// test's private session bus from a thread of its own.
const char* kIntrospection = R"XML(
<node>
  <interface name="org.freedesktop.NetworkManager">
    <method name="GetDevices"><arg type="ao" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.NetworkManager.Device">
    <property name="DeviceType" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.NetworkManager.Device.Wireless">
    <property name="ActiveAccessPoint" type="o" access="read"/>
  </interface>
  <interface name="org.freedesktop.NetworkManager.AccessPoint">
    <property name="Ssid" type="ay" access="read"/>
  </interface>
</node>)XML";

class FakeNetworkManager {
public:
    FakeNetworkManager(std::string ssid, bool joined)
        : ssid_(std::move(ssid))
        , joined_(joined)
    {
        thread_ = std::thread([this] { run(); });
        while (!ready_.load()) {
            std::this_thread::yield();
        }
    }
    ~FakeNetworkManager()
    {
        g_main_loop_quit(loop_);
        thread_.join();
    }
    bool ok() const { return owned_; }

private:
    void run()
    {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        loop_ = g_main_loop_new(context, FALSE);
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable
            = {&FakeNetworkManager::method, &FakeNetworkManager::property, nullptr, {}};
        std::vector<guint> registrations;
        auto add = [&](const char* path, const char* interface) {
            registrations.push_back(g_dbus_connection_register_object(
                bus, path, g_dbus_node_info_lookup_interface(node, interface), &vtable, this, nullptr, nullptr));
        };
        if (bus) {
            add("/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager");
            add("/org/freedesktop/NetworkManager/Devices/1", "org.freedesktop.NetworkManager.Device");
            add("/org/freedesktop/NetworkManager/Devices/2", "org.freedesktop.NetworkManager.Device");
            add("/org/freedesktop/NetworkManager/Devices/2", "org.freedesktop.NetworkManager.Device.Wireless");
            add("/org/freedesktop/NetworkManager/AccessPoint/7", "org.freedesktop.NetworkManager.AccessPoint");
            GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.freedesktop.NetworkManager", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            if (reply) {
                guint32 result = 0;
                g_variant_get(reply, "(u)", &result);
                owned_ = result == 1; // primary owner
                g_variant_unref(reply);
            }
        }
        ready_ = true;
        g_main_loop_run(loop_);
        for (guint id : registrations) {
            g_dbus_connection_unregister_object(bus, id);
        }
        if (bus) {
            g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "ReleaseName", g_variant_new("(s)", "org.freedesktop.NetworkManager"), nullptr, G_DBUS_CALL_FLAGS_NONE,
                -1, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_dbus_node_info_unref(node);
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    static void method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
        GDBusMethodInvocation* invocation, gpointer)
    {
        const gchar* devices[]
            = {"/org/freedesktop/NetworkManager/Devices/1", "/org/freedesktop/NetworkManager/Devices/2", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^ao)", devices));
    }

    static GVariant* property(
        GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* name, GError**, gpointer data)
    {
        auto* self = static_cast<FakeNetworkManager*>(data);
        std::string property = name;
        if (property == "DeviceType") {
            return g_variant_new_uint32(g_str_has_suffix(path, "/1") ? 1 : 2); // ethernet, then Wi-Fi
        }
        if (property == "ActiveAccessPoint") {
            return g_variant_new_object_path(self->joined_ ? "/org/freedesktop/NetworkManager/AccessPoint/7" : "/");
        }
        return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, self->ssid_.data(), self->ssid_.size(), 1);
    }

    std::string ssid_;
    bool joined_;
    std::thread thread_;
    GMainLoop* loop_ = nullptr;
    std::atomic<bool> ready_{false};
    bool owned_ = false;
};

std::string sessionBusAddress()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address ? address : "";
}

} // namespace

TEST(Device, WifiNetworkNameComesFromNetworkManager)
{
    if (sessionBusAddress().empty()) {
        GTEST_SKIP() << "needs the private session bus";
    }
    EXPECT_EQ(Device::wifiNetworkName(sessionBusAddress()), ""); // nobody answers: no network
    {
        FakeNetworkManager manager("Store Wi-Fi", true);
        ASSERT_TRUE(manager.ok());
        EXPECT_EQ(Device::wifiNetworkName(sessionBusAddress()), "Store Wi-Fi");
    }
    {
        FakeNetworkManager manager("Store Wi-Fi", false); // Wi-Fi on, not joined
        ASSERT_TRUE(manager.ok());
        EXPECT_EQ(Device::wifiNetworkName(sessionBusAddress()), "");
    }
    {
        FakeNetworkManager manager(std::string("\xff\xfe"), true); // a name that is not text
        ASSERT_TRUE(manager.ok());
        EXPECT_EQ(Device::wifiNetworkName(sessionBusAddress()), "");
    }
    EXPECT_EQ(Device::wifiNetworkName("unix:path=/nonexistent/bus"), "");
}
