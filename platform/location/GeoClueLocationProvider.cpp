#include "platform/location/GeoClueLocationProvider.h"

#include <gio/gio.h>

#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/identity/AppIdentity.h"
#include "platform/support/GLibPointers.h"

namespace platform {
namespace {

constexpr int kCallTimeoutMs = 2000; // a hung service must not hold the queue
constexpr const char* kBusName = "org.freedesktop.GeoClue2";
constexpr const char* kManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* kManagerInterface = "org.freedesktop.GeoClue2.Manager";
constexpr const char* kClientInterface = "org.freedesktop.GeoClue2.Client";
constexpr const char* kLocationInterface = "org.freedesktop.GeoClue2.Location";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr guint32 kAccuracyExact = 8;

struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

} // namespace

struct GeoClueLocationProvider::State : std::enable_shared_from_this<State> {
    std::string busAddress;
    std::string desktopId;
    DispatchQueue worker = DispatchQueue::serial("platform.location.geoclue");

    mutable std::mutex mutex;
    std::optional<Location> location;
    LocationAuthorizationStatus status = LocationAuthorizationStatus::notDetermined;
    bool requested = false;
    // False once the bus or the service has been found missing.
    bool servicesEnabled = true;
    bool updating = false;
    Handlers handlers;

    // On the worker only.
    GObjectPtr<GDBusConnection> bus;
    std::string clientPath;
    guint subscription = 0;

    Variant call(
        const char* path, const char* interface, const char* method, GVariant* parameters, const char* replyType) const
    {
        return Variant(g_dbus_connection_call_sync(bus.get(), kBusName, path, interface, method, parameters,
            replyType ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
            nullptr));
    }

    void setClientProperty(const char* name, GVariant* value) const
    {
        // GeoClue versions differ in what they let a client set; what fails is left at its default.
        call(clientPath.c_str(), kPropertiesInterface, "Set", g_variant_new("(ssv)", kClientInterface, name, value),
            nullptr);
    }

    bool connect()
    {
        GCharPtr systemBus;
        if (busAddress.empty()) {
            systemBus.reset(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
            if (!systemBus) {
                return false;
            }
        }
        // A private connection: its signals are dispatched on the main context
        // and it closes with the provider.
        bus.reset(g_dbus_connection_new_for_address_sync(systemBus ? systemBus.get() : busAddress.c_str(),
            static_cast<GDBusConnectionFlags>(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr));
        return bus != nullptr;
    }

    // On the worker: makes and starts the client and reads its first location.
    void startClient()
    {
        if (!connect()) {
            markAbsent();
            finishStart(false);
            return;
        }
        GError* rawError = nullptr;
        auto client
            = Variant(g_dbus_connection_call_sync(bus.get(), kBusName, kManagerPath, kManagerInterface, "GetClient",
                nullptr, G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &rawError));
        if (!client) {
            if (rawError
                && (g_error_matches(rawError, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
                    || g_error_matches(rawError, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))) {
                markAbsent();
            }
            g_clear_error(&rawError);
            finishStart(false);
            return;
        }
        const gchar* path = nullptr;
        g_variant_get(client.get(), "(&o)", &path);
        clientPath = path;
        setClientProperty("DesktopId", g_variant_new_string(desktopId.c_str()));
        setClientProperty("RequestedAccuracyLevel", g_variant_new_uint32(kAccuracyExact));
        setClientProperty("DistanceThreshold", g_variant_new_uint32(0));
        subscribe();
        if (!call(clientPath.c_str(), kClientInterface, "Start", nullptr, nullptr)) {
            finishStart(false);
            return;
        }
        finishStart(true);
        auto current = call(clientPath.c_str(), kPropertiesInterface, "Get",
            g_variant_new("(ss)", kClientInterface, "Location"), "(v)");
        if (current) {
            Variant value;
            GVariant* inner = nullptr;
            g_variant_get(current.get(), "(v)", &inner);
            value.reset(inner);
            if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_OBJECT_PATH)) {
                readLocation(g_variant_get_string(value.get(), nullptr));
            }
        }
    }

    void subscribe()
    {
        // The subscription holds the state weakly; GLib frees the holder when it ends.
        auto holder = std::make_unique<std::weak_ptr<State>>(weak_from_this());
        subscription = g_dbus_connection_signal_subscribe(
            bus.get(), kBusName, kClientInterface, "LocationUpdated", clientPath.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data) {
                auto state = static_cast<std::weak_ptr<State>*>(data)->lock();
                if (!state || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oo)"))) {
                    return;
                }
                const gchar* newPath = nullptr;
                g_variant_get(parameters, "(&o&o)", nullptr, &newPath);
                state->worker.async([weak = state->weak_from_this(), path = std::string(newPath)] {
                    if (auto alive = weak.lock()) {
                        alive->readLocation(path);
                    }
                });
            },
            holder.release(),
            [](gpointer data) { std::unique_ptr<std::weak_ptr<State>>(static_cast<std::weak_ptr<State>*>(data)); });
    }

    void readLocation(const std::string& path)
    {
        if (path.empty() || path == "/") {
            return;
        }
        auto reply
            = call(path.c_str(), kPropertiesInterface, "GetAll", g_variant_new("(s)", kLocationInterface), "(a{sv})");
        if (!reply) {
            return;
        }
        Variant properties(g_variant_get_child_value(reply.get(), 0));
        Location location;
        if (!g_variant_lookup(properties.get(), "Latitude", "d", &location.coordinate.latitude)
            || !g_variant_lookup(properties.get(), "Longitude", "d", &location.coordinate.longitude)) {
            return;
        }
        g_variant_lookup(properties.get(), "Accuracy", "d", &location.horizontalAccuracy);
        guint64 seconds = 0;
        guint64 microseconds = 0;
        if (g_variant_lookup(properties.get(), "Timestamp", "(tt)", &seconds, &microseconds)) {
            location.timestamp = std::chrono::system_clock::time_point(
                std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds));
        } else {
            location.timestamp = std::chrono::system_clock::now();
        }
        {
            std::lock_guard lock(mutex);
            this->location = location;
        }
        DispatchQueue::main().async([weak = weak_from_this(), location] {
            auto state = weak.lock();
            if (!state) {
                return;
            }
            std::function<void(const std::vector<Location>&)> handler;
            {
                std::lock_guard lock(state->mutex);
                if (state->updating) {
                    handler = state->handlers.locationsUpdated;
                }
            }
            if (handler) {
                handler({location});
            }
        });
    }

    void markAbsent()
    {
        std::lock_guard lock(mutex);
        servicesEnabled = false;
    }

    void finishStart(bool started)
    {
        auto status = started ? LocationAuthorizationStatus::authorizedWhenInUse : LocationAuthorizationStatus::denied;
        {
            std::lock_guard lock(mutex);
            this->status = status;
        }
        DispatchQueue::main().async([weak = weak_from_this(), status] {
            auto state = weak.lock();
            if (!state) {
                return;
            }
            std::function<void(LocationAuthorizationStatus)> handler;
            {
                std::lock_guard lock(state->mutex);
                handler = state->handlers.authorizationChanged;
            }
            if (handler) {
                handler(status);
            }
            if (status != LocationAuthorizationStatus::denied) {
                return;
            }
            // An update that was waiting learns that no location will come.
            std::function<void(const LocationError&)> failed;
            {
                std::lock_guard lock(state->mutex);
                if (state->updating) {
                    failed = state->handlers.failed;
                }
            }
            if (failed) {
                failed({LocationError::serviceDomain, LocationError::denied, "The location service refused"});
            }
        });
    }

    // On the worker, when the provider has gone.
    void shutDown()
    {
        if (!bus) {
            return;
        }
        if (subscription) {
            g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
        }
        if (!clientPath.empty()) {
            call(clientPath.c_str(), kClientInterface, "Stop", nullptr, nullptr);
        }
        g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
        bus.reset();
    }
};

GeoClueLocationProvider::GeoClueLocationProvider(std::string busAddress, std::string desktopId)
    : state_(std::make_shared<State>())
{
    state_->busAddress = std::move(busAddress);
    state_->desktopId = desktopId.empty() ? AppIdentity::current().bundleIdentifier : std::move(desktopId);
}

GeoClueLocationProvider::~GeoClueLocationProvider()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->handlers = {};
    }
    // The queue keeps the state until the client is stopped and the connection closed.
    state_->worker.async([state = state_] { state->shutDown(); });
}

void GeoClueLocationProvider::setHandlers(Handlers handlers)
{
    std::lock_guard lock(state_->mutex);
    state_->handlers = std::move(handlers);
}

std::optional<Location> GeoClueLocationProvider::lastLocation() const
{
    std::lock_guard lock(state_->mutex);
    return state_->location;
}

LocationAuthorizationStatus GeoClueLocationProvider::authorizationStatus() const
{
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

bool GeoClueLocationProvider::locationServicesEnabled() const
{
    std::lock_guard lock(state_->mutex);
    return state_->servicesEnabled;
}

void GeoClueLocationProvider::requestWhenInUseAuthorization()
{
    {
        std::lock_guard lock(state_->mutex);
        if (state_->requested) {
            return;
        }
        state_->requested = true;
    }
    state_->worker.async([weak = std::weak_ptr<State>(state_)] {
        if (auto state = weak.lock()) {
            state->startClient();
        }
    });
}

void GeoClueLocationProvider::startUpdatingLocation()
{
    std::optional<Location> known;
    {
        std::lock_guard lock(state_->mutex);
        state_->updating = true;
        known = state_->location;
    }
    requestWhenInUseAuthorization();
    if (known) {
        DispatchQueue::main().async([weak = std::weak_ptr<State>(state_), location = *known] {
            auto state = weak.lock();
            if (!state) {
                return;
            }
            std::function<void(const std::vector<Location>&)> handler;
            {
                std::lock_guard lock(state->mutex);
                if (state->updating) {
                    handler = state->handlers.locationsUpdated;
                }
            }
            if (handler) {
                handler({location});
            }
        });
    }
}

void GeoClueLocationProvider::stopUpdatingLocation()
{
    std::lock_guard lock(state_->mutex);
    state_->updating = false;
}

std::shared_ptr<LocationProvider> LocationProvider::makeDefault()
{
    return std::make_shared<GeoClueLocationProvider>();
}

} // namespace platform
