#include "platform/notifications/SessionBusNotificationTransport.h"

#include <gio/gio.h>

#include <mutex>
#include <optional>

#include "platform/bus/BusThread.h"

namespace platform {

namespace {

constexpr const char* interfaceName = "com.vitrane.DistributedNotifications";
constexpr const char* objectPath = "/com/vitrane/DistributedNotifications";
constexpr const char* signalName = "Notification";

std::string sessionBusAddress(const std::string& given)
{
    if (!given.empty()) {
        return given;
    }
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) {
        g_clear_error(&error);
        return {};
    }
    std::string text = address;
    g_free(address);
    return text;
}

// The signal's parameters: the name and the text values of the user info.
GVariant* parametersOf(const Notification& notification)
{
    GVariantBuilder info;
    g_variant_builder_init(&info, G_VARIANT_TYPE("a{ss}"));
    for (const auto& [key, value] : notification.userInfo) {
        if (const auto* text = std::any_cast<std::string>(&value)) {
            g_variant_builder_add(&info, "{ss}", key.c_str(), text->c_str());
        }
    }
    return g_variant_new("(sa{ss})", notification.name.c_str(), &info);
}

bool emit(GDBusConnection* bus, const Notification& notification)
{
    if (!bus) {
        return false;
    }
    GError* error = nullptr;
    const bool sent = g_dbus_connection_emit_signal(
        bus, nullptr, objectPath, interfaceName, signalName, parametersOf(notification), &error);
    g_clear_error(&error);
    return sent && g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

class SessionBusNotificationTransport final : public DistributedNotificationTransport {
public:
    explicit SessionBusNotificationTransport(std::string busAddress)
        : address_(sessionBusAddress(busAddress))
    {
    }

    ~SessionBusNotificationTransport() override { stop(); }

    void start(Receiver receiver) override
    {
        stop();
        if (address_.empty()) {
            return;
        }
        {
            std::lock_guard lock(mutex_);
            receiver_ = std::move(receiver);
        }
        thread_ = std::make_unique<BusThread>(address_);
        thread_->run([this, thread = thread_.get()] {
            GDBusConnection* bus = thread->bus();
            if (!bus) {
                return;
            }
            subscription_ = g_dbus_connection_signal_subscribe(bus, nullptr, interfaceName, signalName, objectPath,
                nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &SessionBusNotificationTransport::onSignal, this, nullptr);
        });
    }

    void stop() override
    {
        {
            std::lock_guard lock(mutex_);
            receiver_ = {};
        }
        if (!thread_) {
            return;
        }
        thread_->run([this, thread = thread_.get()] {
            if (thread->bus() && subscription_ != 0) {
                g_dbus_connection_signal_unsubscribe(thread->bus(), subscription_);
            }
            subscription_ = 0;
        });
        thread_.reset();
    }

    void send(const Notification& notification) override
    {
        if (!thread_) {
            return;
        }
        thread_->post([thread = thread_.get(), notification] { emit(thread->bus(), notification); });
    }

private:
    static void onSignal(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*,
        GVariant* parameters, gpointer data)
    {
        auto* self = static_cast<SessionBusNotificationTransport*>(data);
        // Our own signals were posted here when they were sent.
        const char* own = g_dbus_connection_get_unique_name(bus);
        if (sender && own && g_strcmp0(sender, own) == 0) {
            return;
        }
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{ss})"))) {
            return;
        }
        Notification notification;
        const gchar* name = nullptr;
        GVariantIter* entries = nullptr;
        g_variant_get(parameters, "(&sa{ss})", &name, &entries);
        notification.name = name;
        const gchar* key = nullptr;
        const gchar* value = nullptr;
        while (g_variant_iter_next(entries, "{&s&s}", &key, &value)) {
            notification.userInfo[key] = std::string(value);
        }
        g_variant_iter_free(entries);
        Receiver receiver;
        {
            std::lock_guard lock(self->mutex_);
            receiver = self->receiver_;
        }
        if (receiver) {
            receiver(std::move(notification));
        }
    }

    std::string address_;
    std::unique_ptr<BusThread> thread_;
    unsigned subscription_ = 0;
    std::mutex mutex_;
    Receiver receiver_;
};

} // namespace

std::unique_ptr<DistributedNotificationTransport> makeSessionBusNotificationTransport(std::string busAddress)
{
    return std::make_unique<SessionBusNotificationTransport>(std::move(busAddress));
}

bool sendSessionBusNotification(const Notification& notification, const std::string& busAddress)
{
    const std::string address = sessionBusAddress(busAddress);
    if (address.empty()) {
        return false;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    const bool sent = emit(bus, notification);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return sent;
}

} // namespace platform
