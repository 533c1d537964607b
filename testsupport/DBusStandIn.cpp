#include "testsupport/DBusStandIn.h"

#include <gio/gio.h>

#include <cstdlib>

namespace testsupport {

struct DBusStandIn::Service {
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* bus = nullptr;
};

namespace {

std::shared_ptr<GVariant> holdVariant(GVariant* value)
{
    return value ? std::shared_ptr<GVariant>(g_variant_ref_sink(value), g_variant_unref) : nullptr;
}

// Whether the reply tuple is of the type the method's out arguments declare.
bool hasDeclaredType(GDBusMethodInvocation* invocation, GVariant* reply)
{
    const GDBusMethodInfo* method = g_dbus_method_invocation_get_method_info(invocation);
    if (!method)
        return true;
    std::string declared = "(";
    for (GDBusArgInfo** argument = method->out_args; argument && *argument; ++argument)
        declared += (*argument)->signature;
    declared += ")";
    return declared == g_variant_get_type_string(reply);
}

// Sends the reply as it is; takes over the invocation and a floating reply.
void sendRawReply(GDBusMethodInvocation* invocation, GVariant* reply)
{
    GDBusMessage* call = g_dbus_method_invocation_get_message(invocation);
    if (g_dbus_message_get_flags(call) & G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED) {
        g_variant_unref(g_variant_ref_sink(reply));
    } else {
        GDBusMessage* answer = g_dbus_message_new_method_reply(call);
        g_dbus_message_set_body(answer, reply);
        g_dbus_connection_send_message(g_dbus_method_invocation_get_connection(invocation), answer,
            G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
        g_object_unref(answer);
    }
    g_object_unref(invocation);
}

} // namespace

DBusStandIn::DBusStandIn(std::string busName, std::string introspection)
    : busName_(std::move(busName))
    , introspection_(std::move(introspection))
    , service_(std::make_unique<Service>())
{
}

DBusStandIn::~DBusStandIn()
{
    if (thread_.joinable()) {
        // Read under the lock the service thread clears them under once its loop has ended.
        GMainLoop* loop = nullptr;
        GMainContext* context = nullptr;
        {
            std::lock_guard lock(mutex_);
            loop = service_->loop;
            context = service_->context;
        }
        // Through the loop's own context: a quit sent before the loop runs would be lost.
        GSource* quit = g_idle_source_new();
        g_source_set_callback(
            quit,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            g_main_loop_ref(loop), reinterpret_cast<GDestroyNotify>(g_main_loop_unref));
        g_source_attach(quit, context);
        g_source_unref(quit);
        thread_.join();
    }
}

void DBusStandIn::addObject(const std::string& path, const std::string& interface)
{
    objects_.emplace_back(path, interface);
}

void DBusStandIn::setMethod(const std::string& interface, const std::string& name, Method method)
{
    methods_[{interface, name}] = std::move(method);
}

void DBusStandIn::setProperty(
    const std::string& path, const std::string& interface, const std::string& name, GVariant* value)
{
    auto held = holdVariant(value);
    std::lock_guard lock(mutex_);
    properties_[{path, interface, name}] = std::move(held);
}

void DBusStandIn::emitSignal(
    const std::string& path, const std::string& interface, const std::string& name, GVariant* parameters)
{
    auto held = holdVariant(parameters);
    std::lock_guard lock(mutex_);
    if (service_->bus) {
        g_dbus_connection_emit_signal(
            service_->bus, nullptr, path.c_str(), interface.c_str(), name.c_str(), held.get(), nullptr);
        g_dbus_connection_flush_sync(service_->bus, nullptr, nullptr);
    }
}

bool DBusStandIn::start(const std::string& busAddress)
{
    std::string address = busAddress.empty() ? sessionBusAddress() : busAddress;
    thread_ = std::thread([this, address] { run(address); });
    std::unique_lock lock(mutex_);
    started_.wait(lock, [this] { return ready_; });
    return owned_;
}

std::string DBusStandIn::sessionBusAddress()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address ? address : "";
}

void DBusStandIn::run(std::string busAddress)
{
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection_.c_str(), nullptr);
    // A private connection: closing it releases the name and the objects.
    GDBusConnection* bus = busAddress.empty() || !node
        ? nullptr
        : g_dbus_connection_new_for_address_sync(busAddress.c_str(),
            static_cast<GDBusConnectionFlags>(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);

    bool owned = false;
    const std::vector<unsigned> registrations = publish(bus, node, owned);
    {
        std::lock_guard lock(mutex_);
        service_->context = context;
        service_->loop = loop;
        service_->bus = bus;
        owned_ = owned;
        ready_ = true;
    }
    started_.notify_all();
    g_main_loop_run(loop);

    {
        std::lock_guard lock(mutex_);
        service_->bus = nullptr;
        service_->loop = nullptr;
    }
    withdraw(bus, registrations, owned);
    if (node) {
        g_dbus_node_info_unref(node);
    }
    // Calls that arrived while closing hold references to the context; let them finish.
    while (g_main_context_iteration(context, FALSE)) { }
    g_main_loop_unref(loop);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
}

std::vector<unsigned> DBusStandIn::publish(GDBusConnection* bus, GDBusNodeInfo* node, bool& owned)
{
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar* path, const gchar* interface, const gchar* method,
            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
            auto* self = static_cast<DBusStandIn*>(data);
            auto found = self->methods_.find({interface, method});
            GVariant* reply = found == self->methods_.end() ? nullptr : found->second(path, parameters);
            if (reply && !hasDeclaredType(invocation, reply)) {
                // A reply of another type than declared (a broken service), which
                // g_dbus_method_invocation_return_value would turn into an error.
                sendRawReply(invocation, reply);
            } else if (reply) {
                g_dbus_method_invocation_return_value(invocation, reply);
            } else {
                g_dbus_method_invocation_return_dbus_error(
                    invocation, "org.freedesktop.DBus.Error.Failed", "the stand-in has no answer");
            }
        },
        [](GDBusConnection*, const gchar*, const gchar* path, const gchar* interface, const gchar* name, GError** error,
            gpointer data) -> GVariant* {
            auto* self = static_cast<DBusStandIn*>(data);
            std::lock_guard lock(self->mutex_);
            auto found = self->properties_.find({path, interface, name});
            if (found == self->properties_.end() || !found->second) {
                g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no value for %s", name);
                return nullptr;
            }
            return g_variant_ref(found->second.get());
        },
        nullptr,
        {},
    };
    std::vector<unsigned> registrations;
    owned = false;
    if (bus) {
        for (const auto& [path, interface] : objects_) {
            GDBusInterfaceInfo* info = g_dbus_node_info_lookup_interface(node, interface.c_str());
            if (info) {
                registrations.push_back(
                    g_dbus_connection_register_object(bus, path.c_str(), info, &vtable, this, nullptr, nullptr));
            }
        }
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", busName_.c_str(), 4u /* do not queue */),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply) {
            guint32 result = 0;
            g_variant_get(reply, "(u)", &result);
            owned = result == 1; // primary owner
            g_variant_unref(reply);
        }
    }
    return registrations;
}

void DBusStandIn::withdraw(GDBusConnection* bus, const std::vector<unsigned>& registrations, bool owned)
{
    if (!bus)
        return;
    for (const unsigned id : registrations) {
        g_dbus_connection_unregister_object(bus, id);
    }
    // The bus frees the name of a closed connection only when it notices the close, maybe after
    // a next stand-in asked for the name: give it back first, and wait for the bus's answer.
    if (owned) {
        GVariant* released = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", busName_.c_str()), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (released) {
            g_variant_unref(released);
        }
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
}

} // namespace testsupport
