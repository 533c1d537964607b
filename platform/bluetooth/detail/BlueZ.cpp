#include "platform/bluetooth/detail/BlueZ.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform::bluetooth::detail {
namespace {

// Calls fn(path, interfaces) for each object of the tree.
template <typename F> void eachObject(GVariant* objects, F&& fn)
{
    if (!objects || !g_variant_is_of_type(objects, G_VARIANT_TYPE("(a{oa{sa{sv}}})")))
        return;
    GVariant* tree = g_variant_get_child_value(objects, 0);
    GVariantIter iter;
    g_variant_iter_init(&iter, tree);
    const gchar* path = nullptr;
    GVariant* interfaces = nullptr;
    while (g_variant_iter_next(&iter, "{&o@a{sa{sv}}}", &path, &interfaces)) {
        const bool stop = fn(std::string(path), interfaces);
        g_variant_unref(interfaces);
        if (stop)
            break;
    }
    g_variant_unref(tree);
}

std::string text(GVariant* properties, const char* name, const GVariantType* type)
{
    Variant value(g_variant_lookup_value(properties, name, type));
    return value ? g_variant_get_string(value.get(), nullptr) : "";
}

} // namespace

GVariant* call(GDBusConnection* bus, const std::string& path, const char* interface, const char* method,
    GVariant* parameters, GError** error)
{
    if (!bus) {
        if (parameters)
            g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    return g_dbus_connection_call_sync(bus, kBlueZ, path.c_str(), interface, method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, error);
}

GVariant* property(GDBusConnection* bus, const std::string& path, const char* interface, const char* name)
{
    Variant reply(call(bus, path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name)));
    if (!reply || !g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(v)")))
        return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    return value;
}

Variant managedObjects(GDBusConnection* bus)
{
    Variant reply(call(bus, "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr));
    if (!reply || !g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(a{oa{sa{sv}}})")))
        return nullptr;
    return reply;
}

std::string firstAdapter(GVariant* objects)
{
    std::string found;
    eachObject(objects, [&](const std::string& path, GVariant* interfaces) {
        Variant adapter(g_variant_lookup_value(interfaces, kAdapter, G_VARIANT_TYPE("a{sv}")));
        if (adapter && (found.empty() || path < found))
            found = path;
        return false;
    });
    return found;
}

std::string upperCase(std::string value)
{
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::toupper(c); });
    return value;
}

std::vector<std::string> gattUuids(
    GVariant* objects, const char* interface, const char* parentProperty, const std::string& parent)
{
    std::vector<std::string> uuids;
    eachObject(objects, [&](const std::string&, GVariant* interfaces) {
        Variant properties(g_variant_lookup_value(interfaces, interface, G_VARIANT_TYPE("a{sv}")));
        if (properties && text(properties.get(), parentProperty, G_VARIANT_TYPE_OBJECT_PATH) == parent)
            uuids.push_back(upperCase(text(properties.get(), "UUID", G_VARIANT_TYPE_STRING)));
        return false;
    });
    return uuids;
}

std::string gattObjectPath(GVariant* objects, const char* interface, const char* parentProperty,
    const std::string& parent, const std::string& uuid)
{
    std::string found;
    eachObject(objects, [&](const std::string& path, GVariant* interfaces) {
        Variant properties(g_variant_lookup_value(interfaces, interface, G_VARIANT_TYPE("a{sv}")));
        if (properties && text(properties.get(), parentProperty, G_VARIANT_TYPE_OBJECT_PATH) == parent
            && upperCase(text(properties.get(), "UUID", G_VARIANT_TYPE_STRING)) == upperCase(uuid)) {
            found = path;
            return true;
        }
        return false;
    });
    return found;
}

bool isInvalidOffset(const GError* error)
{
    if (!error || !g_dbus_error_is_remote_error(error))
        return false;
    gchar* name = g_dbus_error_get_remote_error(error);
    const bool invalid = name && std::strcmp(name, "org.bluez.Error.InvalidOffset") == 0;
    g_free(name);
    return invalid;
}

} // namespace platform::bluetooth::detail
