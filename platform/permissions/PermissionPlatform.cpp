#include "platform/permissions/PermissionPlatform.h"

#include <gio/gio.h>

#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/support/GLibPointers.h"

namespace platform::permissions {
namespace {

// A hung service must not hold the caller: every call gives up after this.
constexpr int kCallTimeoutMs = 1000;

struct VariantDeleter {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantDeleter>;

// A private connection to the bus at `address` (`fallback` when empty), or null.
GObjectPtr<GDBusConnection> connect(const std::string& address, GBusType fallback)
{
    GCharPtr usual;
    if (address.empty()) {
        usual.reset(g_dbus_address_get_for_bus_sync(fallback, nullptr, nullptr));
        if (!usual) {
            return {};
        }
    }
    return GObjectPtr<GDBusConnection>(g_dbus_connection_new_for_address_sync(usual ? usual.get() : address.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
}

VariantPtr call(GDBusConnection* bus, const char* name, const char* path, const char* interface, const char* method,
    GVariant* parameters, const char* replyType, GErrorPtr* error = nullptr)
{
    GError* raw = nullptr;
    VariantPtr reply(g_dbus_connection_call_sync(bus, name, path, interface, method, parameters,
        replyType ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
        &raw));
    if (error) {
        error->reset(raw);
    } else if (raw) {
        g_error_free(raw);
    }
    return reply;
}

// ---- Bluetooth: BlueZ on the system bus. An adapter means the radio may be used.

constexpr const char* kBlueZ = "org.bluez";

class BlueZPermissionPlatform final : public BluetoothPermissionPlatform {
public:
    explicit BlueZPermissionPlatform(std::string busAddress)
        : busAddress_(std::move(busAddress))
    {
    }

    BluetoothAuthorization authorization() const override
    {
        auto bus = connect(busAddress_, G_BUS_TYPE_SYSTEM);
        if (!bus) {
            return BluetoothAuthorization::restricted;
        }
        auto reply = call(bus.get(), kBlueZ, "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr,
            "(a{oa{sa{sv}}})");
        if (!reply) {
            return BluetoothAuthorization::restricted;
        }
        GVariantIter* objects = nullptr;
        g_variant_get(reply.get(), "(a{oa{sa{sv}}})", &objects);
        const char* path = nullptr;
        GVariant* interfaces = nullptr;
        bool adapter = false;
        while (g_variant_iter_next(objects, "{&o@a{sa{sv}}}", &path, &interfaces)) {
            VariantPtr owned(interfaces);
            VariantPtr found(g_variant_lookup_value(interfaces, "org.bluez.Adapter1", nullptr));
            adapter = adapter || found != nullptr;
        }
        g_variant_iter_free(objects);
        return adapter ? BluetoothAuthorization::allowedAlways : BluetoothAuthorization::restricted;
    }

    std::shared_ptr<void> watch(std::function<void()> stateUpdated) override
    {
        auto watch = std::make_shared<Watch>();
        watch->stateUpdated = std::move(stateUpdated);
        watch->bus = connect(busAddress_, G_BUS_TYPE_SYSTEM);
        if (watch->bus) {
            // Adapters coming and going are the radio's state updates.
            for (const char* member : {"InterfacesAdded", "InterfacesRemoved"}) {
                watch->subscriptions.push_back(g_dbus_connection_signal_subscribe(watch->bus.get(), kBlueZ,
                    "org.freedesktop.DBus.ObjectManager", member, nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                    &Watch::onSignal, new std::weak_ptr<Watch>(watch), &Watch::freeWeak));
            }
        }
        DispatchQueue::main().async([weak = std::weak_ptr<Watch>(watch)] {
            if (auto alive = weak.lock()) {
                alive->stateUpdated();
            }
        });
        return watch;
    }

private:
    struct Watch {
        std::function<void()> stateUpdated;
        GObjectPtr<GDBusConnection> bus;
        std::vector<guint> subscriptions;

        ~Watch()
        {
            for (guint id : subscriptions) {
                g_dbus_connection_signal_unsubscribe(bus.get(), id);
            }
        }

        static void onSignal(
            GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer data)
        {
            DispatchQueue::main().async([weak = *static_cast<std::weak_ptr<Watch>*>(data)] {
                if (auto alive = weak.lock()) {
                    alive->stateUpdated();
                }
            });
        }

        static void freeWeak(gpointer data) { delete static_cast<std::weak_ptr<Watch>*>(data); }
    };

    std::string busAddress_;
};

// ---- Notifications: a notification server on the session bus. One that
// answers can show the program's notifications.

class NotificationServerPermissionPlatform final : public NotificationPermissionPlatform {
public:
    explicit NotificationServerPermissionPlatform(std::string busAddress)
        : busAddress_(std::move(busAddress))
    {
    }

    void requestSettings(std::function<void(std::optional<NotificationAuthorization>)> answer) override
    {
        worker_.async([address = busAddress_, answer = std::move(answer)] {
            answer(serverAnswers(address) ? NotificationAuthorization::authorized
                                          : NotificationAuthorization::notDetermined);
        });
    }

    void requestAuthorization(std::function<void(bool, std::optional<PlatformError>)> answer) override
    {
        worker_.async(
            [address = busAddress_, answer = std::move(answer)] { answer(serverAnswers(address), std::nullopt); });
    }

private:
    static bool serverAnswers(const std::string& address)
    {
        auto bus = connect(address, G_BUS_TYPE_SESSION);
        return bus
            && call(bus.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                "org.freedesktop.Notifications", "GetServerInformation", nullptr, "(ssss)");
    }

    std::string busAddress_;
    DispatchQueue worker_ = DispatchQueue::serial("platform.permissions.notifications");
};

// ---- Local network: an Avahi browse on the system bus.

class AvahiServiceBrowser final : public ServiceBrowser, public std::enable_shared_from_this<AvahiServiceBrowser> {
public:
    AvahiServiceBrowser(std::string busAddress, std::string serviceType)
        : busAddress_(std::move(busAddress))
        , serviceType_(std::move(serviceType))
    {
    }

    BrowserState state() const override
    {
        std::lock_guard lock(mutex_);
        return state_;
    }

    void setStateHandler(StateHandler handler) override
    {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }

    void start() override
    {
        worker_.async([self = shared_from_this()] { self->browse(); });
    }

    void cancel() override
    {
        worker_.async([self = shared_from_this()] {
            // Closing the connection ends Avahi's browser with it.
            self->bus_.reset();
            self->report(BrowserState::cancelled, std::nullopt);
        });
    }

    std::string resultsDescription() const override { return "[]"; }

private:
    void browse()
    {
        bus_ = connect(busAddress_, G_BUS_TYPE_SYSTEM);
        if (!bus_) {
            report(BrowserState::failed, dnsError(kDnsServiceDaemonGone, "no system bus"));
            return;
        }
        GErrorPtr error;
        auto reply = call(bus_.get(), "org.freedesktop.Avahi", "/", "org.freedesktop.Avahi.Server", "ServiceBrowserNew",
            g_variant_new("(iissu)", -1, -1, serviceType_.c_str(), "", 0u), "(o)", &error);
        if (reply) {
            report(BrowserState::ready, std::nullopt);
            return;
        }
        std::string message = error ? error->message : "";
        if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED)) {
            report(BrowserState::waiting, dnsError(kDnsServicePolicyDenied, message));
        } else if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT)
            || g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY)
            || g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT)) {
            report(BrowserState::waiting, dnsError(kDnsServiceTimeout, message));
        } else {
            // No daemon to answer (or one that cannot browse).
            report(BrowserState::failed, dnsError(kDnsServiceDaemonGone, message));
        }
    }

    static PlatformError dnsError(int code, std::string message)
    {
        return {"DNSServiceError", code, std::move(message)};
    }

    void report(BrowserState state, std::optional<PlatformError> error)
    {
        {
            std::lock_guard lock(mutex_);
            if (state_ == BrowserState::cancelled) {
                return;
            }
            state_ = state;
        }
        DispatchQueue::main().async([self = shared_from_this(), state, error = std::move(error)] {
            StateHandler handler;
            {
                std::lock_guard lock(self->mutex_);
                handler = self->handler_;
            }
            if (handler) {
                handler(state, error);
            }
        });
    }

    std::string busAddress_;
    std::string serviceType_;
    DispatchQueue worker_ = DispatchQueue::serial("platform.permissions.avahi");
    mutable std::mutex mutex_;
    BrowserState state_ = BrowserState::setup;
    StateHandler handler_;
    GObjectPtr<GDBusConnection> bus_; // on the worker only
};

class AvahiPermissionPlatform final : public LocalNetworkPermissionPlatform {
public:
    explicit AvahiPermissionPlatform(std::string busAddress)
        : busAddress_(std::move(busAddress))
    {
    }

    std::shared_ptr<ServiceBrowser> makeBrowser(const std::string& serviceType) override
    {
        return std::make_shared<AvahiServiceBrowser>(busAddress_, serviceType);
    }

private:
    std::string busAddress_;
};

// ---- Facilities without a per-application grant on this system.

class GrantedCapture final : public CapturePermissionPlatform {
public:
    MediaAuthorization authorization(MediaKind) const override { return MediaAuthorization::authorized; }
    void requestAccess(MediaKind, std::function<void(bool)> answer) override { answer(true); }
};

class GrantedPhotoLibrary final : public PhotoLibraryPermissionPlatform {
public:
    MediaAuthorization authorization() const override { return MediaAuthorization::authorized; }
    void requestAuthorization(std::function<void(MediaAuthorization)> answer) override
    {
        answer(MediaAuthorization::authorized);
    }
};

// No speech recogniser exists here.
class NoSpeechRecognizer final : public SpeechPermissionPlatform {
public:
    MediaAuthorization authorization() const override { return MediaAuthorization::denied; }
    void requestAuthorization(std::function<void(MediaAuthorization)> answer) override
    {
        answer(MediaAuthorization::denied);
    }
};

} // namespace

std::shared_ptr<BluetoothPermissionPlatform> makeBlueZPermissionPlatform(std::string busAddress)
{
    return std::make_shared<BlueZPermissionPlatform>(std::move(busAddress));
}

std::shared_ptr<NotificationPermissionPlatform> makeNotificationServerPermissionPlatform(std::string busAddress)
{
    return std::make_shared<NotificationServerPermissionPlatform>(std::move(busAddress));
}

std::shared_ptr<LocalNetworkPermissionPlatform> makeAvahiPermissionPlatform(std::string busAddress)
{
    return std::make_shared<AvahiPermissionPlatform>(std::move(busAddress));
}

PermissionPlatforms PermissionPlatforms::makeDefault()
{
    return {makeBlueZPermissionPlatform(), std::make_shared<GrantedCapture>(), std::make_shared<GrantedPhotoLibrary>(),
        std::make_shared<NoSpeechRecognizer>(), makeNotificationServerPermissionPlatform(),
        makeAvahiPermissionPlatform()};
}

} // namespace platform::permissions
