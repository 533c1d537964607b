// The system bus of a store computer, for the run command's road on a computer without a battery:
// a message bus of its own (a dbus-daemon it starts) carrying a UPower that reports a battery
// charging on mains power. The administration window's planogram sync is enabled only on a
// computer with an internal battery on external power; a desktop or a virtual machine has none.
// Nothing else answers on the bus: the program started on it finds no network, location or
// Bluetooth services there, and goes on without them.
//
//   vitrane-storebus
//
// Prints "System bus: <address>" and "Ready", then serves until SIGINT or SIGTERM, and ends the
// bus with it.
#include <gio/gio.h>
#include <glib-unix.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "tools/storebus/UPowerInterface.h"

namespace {

constexpr const char* managerPath = "/org/freedesktop/UPower";
constexpr const char* displayDevicePath = "/org/freedesktop/UPower/devices/DisplayDevice";
constexpr const char* batteryPath = "/org/freedesktop/UPower/devices/battery_BAT0";
constexpr const char* mainsPath = "/org/freedesktop/UPower/devices/line_power_AC";

// A device's property as UPower gives it; null for a property the device does not have.
GVariant* deviceProperty(const std::string& path, const char* name)
{
    const bool battery = path == batteryPath, mains = path == mainsPath;
    const std::string property(name);
    if (property == "Type")
        return g_variant_new_uint32(mains ? 1 : 2);
    if (property == "PowerSupply")
        return g_variant_new_boolean(battery || mains);
    if (mains)
        return property == "Online" ? g_variant_new_boolean(TRUE) : nullptr;
    if (property == "Energy")
        return g_variant_new_double(50);
    if (property == "EnergyFull")
        return g_variant_new_double(60);
    if (property == "EnergyFullDesign")
        return g_variant_new_double(60);
    if (property == "State")
        return g_variant_new_uint32(1); // charging
    return nullptr;
}

void callMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
    GDBusMethodInvocation* invocation, gpointer)
{
    if (std::strcmp(method, "EnumerateDevices") != 0) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
        return;
    }
    const char* devices[] = {displayDevicePath, batteryPath, mainsPath};
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@ao)", g_variant_new_objv(devices, G_N_ELEMENTS(devices))));
}

GVariant* getProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* name, GError** error,
    gpointer)
{
    if (GVariant* value = deviceProperty(path, name))
        return value;
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "No property %s", name);
    return nullptr;
}

// The dbus-daemon started for the bus: it ends with this program, whatever ends it.
void endWithParent(gpointer)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

} // namespace

int main()
{
    GError* error = nullptr;
    const char* daemon[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1", nullptr};
    GPid pid = 0;
    int output = -1;
    // Started directly by this process (not through GLib's intermediate child, whose end would
    // end the daemon at once).
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(daemon), nullptr, flags, endWithParent,
            nullptr, &pid, nullptr, &output, nullptr, &error)) {
        std::fprintf(stderr, "vitrane-storebus: dbus-daemon does not start: %s\n", error->message);
        return 1;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> stream(fdopen(output, "r"), fclose);
    char line[1024] = {};
    if (!stream || !std::fgets(line, sizeof line, stream.get())) {
        std::fprintf(stderr, "vitrane-storebus: dbus-daemon printed no address\n");
        kill(pid, SIGTERM);
        return 1;
    }
    std::string address(line);
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r'))
        address.pop_back();

    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    GDBusNodeInfo* node = bus ? g_dbus_node_info_new_for_xml(tools::storebus::upowerIntrospection, &error) : nullptr;
    if (!node) {
        std::fprintf(stderr, "vitrane-storebus: the bus cannot be served: %s\n", error ? error->message : "");
        kill(pid, SIGTERM);
        return 1;
    }
    const GDBusInterfaceVTable manager{callMethod, nullptr, nullptr, {}};
    const GDBusInterfaceVTable device{nullptr, getProperty, nullptr, {}};
    bool registered = g_dbus_connection_register_object(
                          bus, managerPath, node->interfaces[0], &manager, nullptr, nullptr, &error)
        != 0;
    for (const char* path : {displayDevicePath, batteryPath, mainsPath})
        registered = registered
            && g_dbus_connection_register_object(bus, path, node->interfaces[1], &device, nullptr, nullptr, &error) != 0;
    GVariant* owned = registered ? g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus", "RequestName",
                          g_variant_new("(su)", "org.freedesktop.UPower", 4u /* do not queue */),
                          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error)
                                 : nullptr;
    guint32 reply = 0;
    if (owned) {
        g_variant_get(owned, "(u)", &reply);
        g_variant_unref(owned);
    }
    if (reply != 1) {
        std::fprintf(stderr, "vitrane-storebus: UPower's name is not ours: %s\n", error ? error->message : "");
        kill(pid, SIGTERM);
        return 1;
    }

    std::printf("System bus: %s\nReady\n", address.c_str());
    std::fflush(stdout);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    const auto quit = [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
    };
    g_unix_signal_add(SIGINT, quit, loop);
    g_unix_signal_add(SIGTERM, quit, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    g_dbus_node_info_unref(node);
    g_object_unref(bus);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    g_spawn_close_pid(pid);
    return 0;
}
