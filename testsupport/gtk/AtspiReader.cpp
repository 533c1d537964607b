#include "testsupport/gtk/AtspiReader.h"

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>

namespace testsupport::gtk {

namespace {

constexpr int callTimeoutMs = 5000;
constexpr int deepest = 40;

std::string stringOf(GVariant* v)
{
    return v && g_variant_is_of_type(v, G_VARIANT_TYPE_STRING) ? g_variant_get_string(v, nullptr) : "";
}

} // namespace

bool AtspiNode::has(unsigned state) const
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

const AtspiNode* AtspiNode::find(const std::string& r, const std::string& n) const
{
    if (role == r && name == n) {
        return this;
    }
    for (const auto& child : children) {
        if (const AtspiNode* found = child.find(r, n)) {
            return found;
        }
    }
    return nullptr;
}

std::string AtspiNode::outline(int depth) const
{
    std::string out(static_cast<std::size_t>(depth) * 2, ' ');
    out += role + " \"" + name + "\"\n";
    for (const auto& child : children) {
        out += child.outline(depth + 1);
    }
    return out;
}

std::unique_ptr<AtspiReader> AtspiReader::connect()
{
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!session) {
        return nullptr;
    }
    // As inspection tools do, the reader turns the toolkits' accessibility on for the session:
    // applications make their accessible elements only while an assistive technology is present.
    if (GVariant* set = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus",
            "org.freedesktop.DBus.Properties", "Set",
            g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)), nullptr,
            G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, nullptr)) {
        g_variant_unref(set);
    }
    GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
        "GetAddress", nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, nullptr);
    g_object_unref(session);
    if (!reply) {
        return nullptr;
    }
    const char* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address,
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_variant_unref(reply);
    if (!bus) {
        return nullptr;
    }
    return std::unique_ptr<AtspiReader>(new AtspiReader(bus));
}

AtspiReader::AtspiReader(GDBusConnection* connection)
    : connection_(connection)
{
}

AtspiReader::~AtspiReader()
{
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
}

GVariant* AtspiReader::call(const std::string& bus, const std::string& path, const char* interface, const char* method,
    GVariant* arguments, const char* replyType)
{
    return g_dbus_connection_call_sync(connection_, bus.c_str(), path.c_str(), interface, method, arguments,
        replyType ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, nullptr);
}

GVariant* AtspiReader::property(
    const std::string& bus, const std::string& path, const char* interface, const char* name)
{
    GVariant* reply
        = call(bus, path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name), "(v)");
    if (!reply) {
        return nullptr;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
}

AtspiNode AtspiReader::read(const std::string& bus, const std::string& path, int depth)
{
    AtspiNode node;
    node.bus = bus;
    node.path = path;
    const char* accessible = "org.a11y.atspi.Accessible";
    if (GVariant* r = call(bus, path, accessible, "GetRoleName", nullptr, "(s)")) {
        const char* role = nullptr;
        g_variant_get(r, "(&s)", &role);
        node.role = role;
        g_variant_unref(r);
    }
    if (GVariant* v = property(bus, path, accessible, "Name")) {
        node.name = stringOf(v);
        g_variant_unref(v);
    }
    if (GVariant* v = property(bus, path, accessible, "Description")) {
        node.description = stringOf(v);
        g_variant_unref(v);
    }
    if (GVariant* r = call(bus, path, accessible, "GetState", nullptr, "(au)")) {
        GVariantIter* words = nullptr;
        g_variant_get(r, "(au)", &words);
        guint32 word = 0;
        unsigned base = 0;
        while (g_variant_iter_next(words, "u", &word)) {
            for (unsigned bit = 0; bit < 32; ++bit) {
                if (word & (1u << bit)) {
                    node.states.push_back(base + bit);
                }
            }
            base += 32;
        }
        g_variant_iter_free(words);
        g_variant_unref(r);
    }
    std::vector<std::string> interfaces;
    if (GVariant* r = call(bus, path, accessible, "GetInterfaces", nullptr, "(as)")) {
        GVariantIter* names = nullptr;
        g_variant_get(r, "(as)", &names);
        const char* name = nullptr;
        while (g_variant_iter_next(names, "&s", &name)) {
            interfaces.emplace_back(name);
        }
        g_variant_iter_free(names);
        g_variant_unref(r);
    }
    auto offers = [&](const char* interface) {
        return std::find(interfaces.begin(), interfaces.end(), interface) != interfaces.end();
    };
    if (offers("org.a11y.atspi.Action")) {
        if (GVariant* r = call(bus, path, "org.a11y.atspi.Action", "GetActions", nullptr, "(a(sss))")) {
            GVariantIter* actions = nullptr;
            g_variant_get(r, "(a(sss))", &actions);
            const char *name = nullptr, *description = nullptr, *keys = nullptr;
            while (g_variant_iter_next(actions, "(&s&s&s)", &name, &description, &keys)) {
                node.actions.emplace_back(name);
            }
            g_variant_iter_free(actions);
            g_variant_unref(r);
        }
    }
    if (offers("org.a11y.atspi.Value")) {
        if (GVariant* v = property(bus, path, "org.a11y.atspi.Value", "CurrentValue")) {
            node.value = g_variant_get_double(v);
            g_variant_unref(v);
        }
    }
    if (offers("org.a11y.atspi.Text")) {
        if (GVariant* r = call(bus, path, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, 1 << 20), "(s)")) {
            const char* text = nullptr;
            g_variant_get(r, "(&s)", &text);
            node.text = text;
            g_variant_unref(r);
        }
    }
    if (offers("org.a11y.atspi.Component")) {
        // Coordinates relative to the window.
        if (GVariant* r
            = call(bus, path, "org.a11y.atspi.Component", "GetExtents", g_variant_new("(u)", 1u), "((iiii))")) {
            g_variant_get(r, "((iiii))", &node.x, &node.y, &node.width, &node.height);
            g_variant_unref(r);
        }
    }
    if (depth < deepest) {
        if (GVariant* r = call(bus, path, accessible, "GetChildren", nullptr, "(a(so))")) {
            GVariantIter* children = nullptr;
            g_variant_get(r, "(a(so))", &children);
            const char *childBus = nullptr, *childPath = nullptr;
            while (g_variant_iter_next(children, "(&s&o)", &childBus, &childPath)) {
                node.children.push_back(read(childBus, childPath, depth + 1));
            }
            g_variant_iter_free(children);
            g_variant_unref(r);
        }
    }
    return node;
}

std::optional<AtspiNode> AtspiReader::application(int pid)
{
    GVariant* r = call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible",
        "GetChildren", nullptr, "(a(so))");
    if (!r) {
        return std::nullopt;
    }
    std::optional<AtspiNode> found;
    GVariantIter* applications = nullptr;
    g_variant_get(r, "(a(so))", &applications);
    const char *bus = nullptr, *path = nullptr;
    while (!found && g_variant_iter_next(applications, "(&s&o)", &bus, &path)) {
        // Tests running at the same time share the bus: ours is the one our process owns.
        GVariant* owner = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetConnectionUnixProcessID", g_variant_new("(s)", bus), "(u)");
        if (!owner) {
            continue;
        }
        guint32 ownerPid = 0;
        g_variant_get(owner, "(u)", &ownerPid);
        g_variant_unref(owner);
        if (static_cast<int>(ownerPid) == pid) {
            found = read(bus, path, 0);
        }
    }
    g_variant_iter_free(applications);
    g_variant_unref(r);
    return found;
}

bool AtspiReader::doAction(const AtspiNode& node, const std::string& action)
{
    auto at = std::find(node.actions.begin(), node.actions.end(), action);
    if (at == node.actions.end()) {
        return false;
    }
    GVariant* r = call(node.bus, node.path, "org.a11y.atspi.Action", "DoAction",
        g_variant_new("(i)", static_cast<int>(at - node.actions.begin())), "(b)");
    if (!r) {
        return false;
    }
    gboolean done = FALSE;
    g_variant_get(r, "(b)", &done);
    g_variant_unref(r);
    return done;
}

std::unique_ptr<AtspiReader> connectAtspiReader()
{
    return offMainThread([] { return AtspiReader::connect(); });
}

AtspiReading readOwnApplicationUntil(
    AtspiReader& reader, const std::function<bool(const AtspiNode&)>& check, std::chrono::milliseconds deadline)
{
    AtspiReading reading;
    auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        reading.tree = offMainThread([&] { return reader.application(getpid()); });
        if (reading.tree && check(*reading.tree)) {
            reading.satisfied = true;
            return reading;
        }
        runMainLoopUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    return reading;
}

bool doAtspiAction(AtspiReader& reader, const AtspiNode& node, const std::string& action)
{
    return offMainThread([&] { return reader.doAction(node, action); });
}

} // namespace testsupport::gtk
