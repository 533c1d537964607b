#include "app/program/UserNotificationCenter.h"

#include <gio/gio.h>
#include <mutex>

namespace vitrane::app {

namespace {

// Whether the session bus has an owner of the desktop's notification service.
bool desktopNotificationsOffered()
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", "org.freedesktop.Notifications"),
        G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply)
        return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

class GioUserNotificationCenter final : public UserNotificationCenter {
public:
    void setNotificationCategories(std::vector<std::string> identifiers) override
    {
        const std::lock_guard lock(mutex_);
        categories_ = std::move(identifiers);
    }
    std::vector<std::string> notificationCategories() const override
    {
        const std::lock_guard lock(mutex_);
        return categories_;
    }
    void setDelegate(std::shared_ptr<Delegate> delegate) override
    {
        const std::lock_guard lock(mutex_);
        delegate_ = std::move(delegate);
    }
    bool add(const Request& request) override
    {
        unsigned options = banner | list | sound;
        if (auto delegate = currentDelegate())
            delegate->willPresent(request, [&options](unsigned chosen) { options = chosen; });
        if (!(options & banner))
            return false;
        GApplication* application = g_application_get_default();
        if (!application || !g_application_get_is_registered(application) || !desktopNotificationsOffered())
            return false;
        GNotification* notification = g_notification_new(request.title.c_str());
        if (!request.body.empty())
            g_notification_set_body(notification, request.body.c_str());
        g_application_send_notification(application, request.identifier.c_str(), notification);
        g_object_unref(notification);
        return true;
    }
    void receive(const Request& request) override
    {
        if (auto delegate = currentDelegate())
            delegate->didReceive(request, [] {});
    }

private:
    std::shared_ptr<Delegate> currentDelegate() const
    {
        const std::lock_guard lock(mutex_);
        return delegate_;
    }

    mutable std::mutex mutex_;
    std::vector<std::string> categories_;
    std::shared_ptr<Delegate> delegate_;
};

} // namespace

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::current()
{
    static const auto center = std::make_shared<GioUserNotificationCenter>();
    return center;
}

} // namespace vitrane::app
