#include "platform/gtk/AssistiveTechnology.h"

#include <gio/gio.h>

#include <cstdlib>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gtk/GObjectPtr.h"

namespace platform::gtk {

namespace {

constexpr const char* launcherName = "org.a11y.Bus";
constexpr const char* statusPath = "/org/a11y/bus";
constexpr const char* statusInterface = "org.a11y.Status";

bool flagOf(GDBusProxy* proxy, const char* name)
{
    GVariant* value = g_dbus_proxy_get_cached_property(proxy, name);
    if (!value) {
        return false;
    }
    const bool on = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    return on;
}

} // namespace

struct AssistiveTechnology::Impl {
    GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    GObjectPtr<GDBusConnection> connection;
    GObjectPtr<GDBusProxy> proxy;
    bool present = false;
    int nextListener = 1;
    std::map<int, std::function<void()>> listeners;

    ~Impl()
    {
        g_cancellable_cancel(cancellable.get());
        if (proxy) {
            g_signal_handlers_disconnect_by_data(proxy.get(), this);
        }
    }

    // A bus to read the status on (the reference taken over): asks for the launcher's status
    // object. Its properties come with the proxy and follow the launcher's announcements; when the
    // launcher goes, the proxy forgets them. No bus (or the watch cancelled with its owner): absent.
    static void watch(GDBusConnection* bus, GError* error, gpointer data, GDBusProxyFlags flags)
    {
        if (!bus) {
            g_error_free(error);
            return;
        }
        auto* self = static_cast<Impl*>(data);
        self->connection = GObjectPtr<GDBusConnection>::adopt(bus);
        g_dbus_proxy_new(bus, flags, nullptr, launcherName, statusPath, statusInterface, self->cancellable.get(),
            &Impl::proxyMade, self);
    }

    static void busMade(GObject*, GAsyncResult* result, gpointer data)
    {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_finish(result, &error);
        // The launcher is started on demand, as GTK's own accessibility starts it.
        watch(bus, error, data, G_DBUS_PROXY_FLAGS_NONE);
    }

    static void connectionMade(GObject*, GAsyncResult* result, gpointer data)
    {
        GError* error = nullptr;
        GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, &error);
        watch(bus, error, data, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START);
    }

    static void proxyMade(GObject*, GAsyncResult* result, gpointer data)
    {
        GError* error = nullptr;
        GDBusProxy* made = g_dbus_proxy_new_finish(result, &error);
        if (!made) {
            g_error_free(error); // cancelled with its owner, or no status to read: absent
            return;
        }
        auto* self = static_cast<Impl*>(data);
        self->proxy = GObjectPtr<GDBusProxy>::adopt(made);
        g_signal_connect(made, "g-properties-changed", G_CALLBACK(&Impl::propertiesChanged), self);
        // A launcher that appears after the proxy was made: its properties are read then.
        g_signal_connect(made, "notify::g-name-owner", G_CALLBACK(&Impl::ownerChanged), self);
        self->update();
    }

    static void propertiesChanged(GDBusProxy*, GVariant*, const char* const*, gpointer data)
    {
        static_cast<Impl*>(data)->update();
    }

    static void ownerChanged(GObject*, GParamSpec*, gpointer data) { static_cast<Impl*>(data)->update(); }

    void update()
    {
        const bool now = proxy && (flagOf(proxy.get(), "ScreenReaderEnabled") || flagOf(proxy.get(), "IsEnabled"));
        if (now == present) {
            return;
        }
        present = now;
        // A listener may remove itself, or another, while told.
        std::vector<int> told;
        for (const auto& [id, listener] : listeners) {
            told.push_back(id);
        }
        for (int id : told) {
            if (const auto found = listeners.find(id); found != listeners.end()) {
                auto changed = found->second;
                changed();
            }
        }
    }
};

AssistiveTechnology::AssistiveTechnology()
    : impl_(std::make_unique<Impl>())
{
}

AssistiveTechnology::~AssistiveTechnology() = default;

std::shared_ptr<AssistiveTechnology> AssistiveTechnology::ofSession()
{
    static std::weak_ptr<AssistiveTechnology> shared;
    if (auto held = shared.lock()) {
        return held;
    }
    std::shared_ptr<AssistiveTechnology> made(new AssistiveTechnology());
    const char* toolkit = std::getenv("GTK_A11Y");
    if (!toolkit || std::string_view(toolkit) != "none") {
        g_bus_get(G_BUS_TYPE_SESSION, made->impl_->cancellable.get(), &Impl::busMade, made->impl_.get());
    }
    shared = made;
    return made;
}

std::shared_ptr<AssistiveTechnology> AssistiveTechnology::onBus(const std::string& address)
{
    std::shared_ptr<AssistiveTechnology> made(new AssistiveTechnology());
    g_dbus_connection_new_for_address(address.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, made->impl_->cancellable.get(), &Impl::connectionMade, made->impl_.get());
    return made;
}

bool AssistiveTechnology::present() const
{
    return impl_->present;
}

int AssistiveTechnology::addListener(std::function<void()> changed)
{
    const int id = impl_->nextListener++;
    impl_->listeners.emplace(id, std::move(changed));
    return id;
}

void AssistiveTechnology::removeListener(int listener)
{
    impl_->listeners.erase(listener);
}

} // namespace platform::gtk
