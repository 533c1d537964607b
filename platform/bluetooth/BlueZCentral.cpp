#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

#include "platform/bluetooth/Bluetooth.h"
#include "platform/bluetooth/detail/BlueZ.h"
#include "platform/bus/BusThread.h"
#include "platform/dispatch/DispatchQueue.h"

namespace platform::bluetooth {
namespace {

using namespace detail;

constexpr int kConnectTimeoutMs = 30000;

class BlueZCentral final : public Central {
public:
    BlueZCentral(std::weak_ptr<CentralDelegate> delegate, DispatchQueue queue, std::string busAddress)
        : delegate_(std::move(delegate))
        , queue_(std::move(queue))
        , thread_(std::make_unique<BusThread>(std::move(busAddress)))
    {
        thread_->post([this] { start(); });
    }

    ~BlueZCentral() override
    {
        thread_->run([this] {
            if (subscription_)
                g_dbus_connection_signal_unsubscribe(thread_->bus(), subscription_);
            subscription_ = 0;
            closing_ = true;
        });
        thread_.reset();
    }

    ManagerState state() const override { return state_.load(); }

    void scanForPeripherals(bool allowDuplicates) override
    {
        thread_->post([this, allowDuplicates] {
            if (state_.load() != ManagerState::poweredOn)
                return;
            GVariantBuilder filter;
            g_variant_builder_init(&filter, G_VARIANT_TYPE("a{sv}"));
            g_variant_builder_add(&filter, "{sv}", "Transport", g_variant_new_string("le"));
            g_variant_builder_add(&filter, "{sv}", "DuplicateData", g_variant_new_boolean(allowDuplicates));
            Variant(call(thread_->bus(), adapter_, kAdapter, "SetDiscoveryFilter", g_variant_new("(a{sv})", &filter)));
            Variant(call(thread_->bus(), adapter_, kAdapter, "StartDiscovery", nullptr));
            scanning_ = true;
        });
    }

    void stopScan() override
    {
        thread_->post([this] {
            if (scanning_ && state_.load() == ManagerState::poweredOn)
                Variant(call(thread_->bus(), adapter_, kAdapter, "StopDiscovery", nullptr));
            scanning_ = false;
        });
    }

    PeripheralState peripheralState(const std::string& peripheral) const override
    {
        std::lock_guard lock(statesMutex_);
        auto found = states_.find(peripheral);
        return found == states_.end() ? PeripheralState::disconnected : found->second;
    }

    void connect(const std::string& peripheral) override
    {
        if (!setStateUnless(peripheral, PeripheralState::connecting, PeripheralState::disconnected))
            return;
        thread_->post([this, peripheral] {
            struct Pending {
                BlueZCentral* self;
                std::string peripheral;
            };
            g_dbus_connection_call(
                thread_->bus(), kBlueZ, peripheral.c_str(), kDevice, "Connect", nullptr, nullptr,
                G_DBUS_CALL_FLAGS_NO_AUTO_START, kConnectTimeoutMs, nullptr,
                [](GObject* source, GAsyncResult* result, gpointer data) {
                    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                    Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
                    if (pending->self->closing_)
                        return;
                    pending->self->connectFinished(pending->peripheral, reply != nullptr);
                },
                new Pending{this, peripheral});
        });
    }

    void cancelConnection(const std::string& peripheral) override
    {
        thread_->post([this, peripheral] {
            if (peripheralState(peripheral) == PeripheralState::disconnected)
                return;
            setState(peripheral, PeripheralState::disconnecting);
            Variant(call(thread_->bus(), peripheral, kDevice, "Disconnect", nullptr));
            // BlueZ says so through the Connected property too; whichever comes first reports.
            disconnected(peripheral);
        });
    }

    void discoverServices(const std::string& peripheral, const std::vector<std::string>&) override
    {
        thread_->post([this, peripheral] {
            Variant resolved(property(thread_->bus(), peripheral, kDevice, "ServicesResolved"));
            if (resolved && g_variant_is_of_type(resolved.get(), G_VARIANT_TYPE_BOOLEAN)
                && g_variant_get_boolean(resolved.get()))
                reportServices(peripheral);
            else
                awaitingServices_.insert(peripheral);
        });
    }

    void discoverCharacteristics(
        const std::string& peripheral, const std::string& service, const std::vector<std::string>&) override
    {
        thread_->post([this, peripheral, service] {
            auto objects = managedObjects(thread_->bus());
            const auto servicePath = gattObjectPath(objects.get(), kGattService, "Device", peripheral, service);
            std::vector<std::string> found;
            bool failed = !objects || servicePath.empty();
            if (!failed)
                found = gattUuids(objects.get(), kGattCharacteristic, "Service", servicePath);
            tell([peripheral, service, found, failed](CentralDelegate& d) {
                d.peripheralDidDiscoverCharacteristics(peripheral, service, found, failed);
            });
        });
    }

    void readValue(
        const std::string& peripheral, const std::string& service, const std::string& characteristic) override
    {
        thread_->post([this, peripheral, service, characteristic] {
            auto objects = managedObjects(thread_->bus());
            const auto servicePath = gattObjectPath(objects.get(), kGattService, "Device", peripheral, service);
            const auto path = servicePath.empty()
                ? std::string()
                : gattObjectPath(objects.get(), kGattCharacteristic, "Service", servicePath, characteristic);
            if (path.empty()) {
                tell([peripheral, characteristic](
                         CentralDelegate& d) { d.peripheralDidUpdateValue(peripheral, characteristic, std::nullopt); });
                return;
            }
            readFrom(peripheral, characteristic, path, std::string());
        });
    }

private:
    template <typename F> void tell(F call)
    {
        queue_.async([delegate = delegate_, call = std::move(call)] {
            if (auto strong = delegate.lock())
                call(*strong);
        });
    }

    void start()
    {
        ManagerState state = ManagerState::unsupported;
        if (thread_->bus()) {
            subscription_ = g_dbus_connection_signal_subscribe(thread_->bus(), kBlueZ, nullptr, nullptr, nullptr,
                nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &BlueZCentral::onSignal, this, nullptr);
            auto objects = managedObjects(thread_->bus());
            adapter_ = objects ? firstAdapter(objects.get()) : std::string();
            if (!adapter_.empty()) {
                Variant powered(property(thread_->bus(), adapter_, kAdapter, "Powered"));
                const bool on = powered && g_variant_is_of_type(powered.get(), G_VARIANT_TYPE_BOOLEAN)
                    && g_variant_get_boolean(powered.get());
                state = on ? ManagerState::poweredOn : ManagerState::poweredOff;
            }
        }
        updateState(state);
    }

    void updateState(ManagerState state)
    {
        state_.store(state);
        if (state != ManagerState::poweredOn)
            scanning_ = false;
        tell([state](CentralDelegate& d) { d.centralDidUpdateState(state); });
    }

    static void onSignal(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface, const gchar* name,
        GVariant* parameters, gpointer data)
    {
        auto* self = static_cast<BlueZCentral*>(data);
        if (g_strcmp0(interface, "org.freedesktop.DBus.Properties") == 0 && g_strcmp0(name, "PropertiesChanged") == 0
            && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) {
            const gchar* changedInterface = nullptr;
            GVariant* changed = nullptr;
            g_variant_get(parameters, "(&s@a{sv}@as)", &changedInterface, &changed, nullptr);
            Variant held(changed);
            self->propertiesChanged(path, changedInterface, changed);
        } else if (g_strcmp0(name, "InterfacesAdded") == 0
            && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oa{sa{sv}})"))) {
            const gchar* object = nullptr;
            GVariant* interfaces = nullptr;
            g_variant_get(parameters, "(&o@a{sa{sv}})", &object, &interfaces);
            Variant held(interfaces);
            GVariant* device = g_variant_lookup_value(interfaces, kDevice, G_VARIANT_TYPE("a{sv}"));
            Variant heldDevice(device);
            if (device)
                self->propertiesChanged(object, kDevice, device);
            GVariant* adapter = g_variant_lookup_value(interfaces, kAdapter, G_VARIANT_TYPE("a{sv}"));
            Variant heldAdapter(adapter);
            if (adapter && self->adapter_.empty()) {
                self->adapter_ = object;
                self->propertiesChanged(object, kAdapter, adapter);
            }
        } else if (g_strcmp0(name, "InterfacesRemoved") == 0
            && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oas)"))) {
            const gchar* object = nullptr;
            g_variant_get(parameters, "(&o@as)", &object, nullptr);
            if (self->adapter_ == object) {
                self->adapter_.clear();
                self->updateState(ManagerState::unsupported);
            } else {
                self->disconnected(object);
            }
        }
    }

    void propertiesChanged(const std::string& path, const std::string& interface, GVariant* changed)
    {
        if (interface == kAdapter && path == adapter_) {
            gboolean powered = FALSE;
            if (g_variant_lookup(changed, "Powered", "b", &powered)) {
                const auto state = powered ? ManagerState::poweredOn : ManagerState::poweredOff;
                if (state != state_.load())
                    updateState(state);
            }
            return;
        }
        if (interface != kDevice || adapter_.empty() || path.rfind(adapter_ + "/", 0) != 0)
            return;
        gint16 rssi = 0;
        if (scanning_ && g_variant_lookup(changed, "RSSI", "n", &rssi)) {
            const int value = rssi;
            tell([path, value](CentralDelegate& d) { d.centralDidDiscoverPeripheral(path, value); });
        }
        gboolean connected = FALSE;
        if (g_variant_lookup(changed, "Connected", "b", &connected) && !connected)
            disconnected(path);
        gboolean resolved = FALSE;
        if (g_variant_lookup(changed, "ServicesResolved", "b", &resolved) && resolved
            && awaitingServices_.erase(path) > 0)
            reportServices(path);
    }

    void connectFinished(const std::string& peripheral, bool ok)
    {
        if (peripheralState(peripheral) != PeripheralState::connecting)
            return;
        setState(peripheral, ok ? PeripheralState::connected : PeripheralState::disconnected);
        if (ok)
            tell([peripheral](CentralDelegate& d) { d.centralDidConnectPeripheral(peripheral); });
        else
            tell([peripheral](CentralDelegate& d) { d.centralDidFailToConnectPeripheral(peripheral); });
    }

    void disconnected(const std::string& peripheral)
    {
        const auto before = peripheralState(peripheral);
        if (before == PeripheralState::disconnected)
            return;
        setState(peripheral, PeripheralState::disconnected);
        awaitingServices_.erase(peripheral);
        if (before == PeripheralState::connecting)
            tell([peripheral](CentralDelegate& d) { d.centralDidFailToConnectPeripheral(peripheral); });
        else
            tell([peripheral](CentralDelegate& d) { d.centralDidDisconnectPeripheral(peripheral); });
    }

    void reportServices(const std::string& peripheral)
    {
        auto objects = managedObjects(thread_->bus());
        std::vector<std::string> services;
        if (objects)
            services = gattUuids(objects.get(), kGattService, "Device", peripheral);
        const bool failed = !objects;
        tell([peripheral, services, failed](
                 CentralDelegate& d) { d.peripheralDidDiscoverServices(peripheral, services, failed); });
    }

    // Long reads: offset after offset until a read brings nothing or the ATT limit is reached.
    void readFrom(std::string peripheral, std::string characteristic, std::string path, std::string value)
    {
        struct Pending {
            BlueZCentral* self;
            std::string peripheral;
            std::string characteristic;
            std::string path;
            std::string value;
        };
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&options, "{sv}", "offset", g_variant_new_uint16(static_cast<guint16>(value.size())));
        auto* pending
            = new Pending{this, std::move(peripheral), std::move(characteristic), std::move(path), std::move(value)};
        g_dbus_connection_call(
            thread_->bus(), kBlueZ, pending->path.c_str(), kGattCharacteristic, "ReadValue",
            g_variant_new("(a{sv})", &options), G_VARIANT_TYPE("(ay)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs,
            nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                GError* error = nullptr;
                Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
                const bool pastEnd = error && !pending->value.empty() && isInvalidOffset(error);
                g_clear_error(&error);
                auto* self = pending->self;
                if (self->closing_)
                    return;
                std::string chunk;
                if (reply) {
                    GVariant* bytes = g_variant_get_child_value(reply.get(), 0);
                    gsize size = 0;
                    const auto* data = static_cast<const char*>(g_variant_get_fixed_array(bytes, &size, 1));
                    chunk.assign(data ? data : "", data ? size : 0);
                    g_variant_unref(bytes);
                }
                if (!reply && !pastEnd) {
                    self->tell([peripheral = pending->peripheral, characteristic = pending->characteristic](
                                   CentralDelegate& d) {
                        d.peripheralDidUpdateValue(peripheral, characteristic, std::nullopt);
                    });
                    return;
                }
                pending->value += chunk.substr(
                    0, kMaximumAttributeLength - std::min(pending->value.size(), kMaximumAttributeLength));
                if (!chunk.empty() && pending->value.size() < kMaximumAttributeLength) {
                    self->readFrom(std::move(pending->peripheral), std::move(pending->characteristic),
                        std::move(pending->path), std::move(pending->value));
                    return;
                }
                self->tell([peripheral = pending->peripheral, characteristic = pending->characteristic,
                               value = pending->value](
                               CentralDelegate& d) { d.peripheralDidUpdateValue(peripheral, characteristic, value); });
            },
            pending);
    }

    bool setStateUnless(const std::string& peripheral, PeripheralState state, PeripheralState required)
    {
        std::lock_guard lock(statesMutex_);
        auto& current = states_[peripheral];
        if (current != required)
            return false;
        current = state;
        return true;
    }

    void setState(const std::string& peripheral, PeripheralState state)
    {
        std::lock_guard lock(statesMutex_);
        if (state == PeripheralState::disconnected)
            states_.erase(peripheral);
        else
            states_[peripheral] = state;
    }

    std::weak_ptr<CentralDelegate> delegate_;
    DispatchQueue queue_;
    std::atomic<ManagerState> state_{ManagerState::unknown};
    mutable std::mutex statesMutex_;
    std::map<std::string, PeripheralState> states_;

    // Bus thread only.
    std::string adapter_;
    guint subscription_ = 0;
    bool scanning_ = false;
    bool closing_ = false;
    std::set<std::string> awaitingServices_;

    std::unique_ptr<BusThread> thread_;
};

} // namespace

std::unique_ptr<Central> makeBlueZCentral(
    std::weak_ptr<CentralDelegate> delegate, const DispatchQueue& queue, std::string busAddress)
{
    return std::make_unique<BlueZCentral>(std::move(delegate), queue, std::move(busAddress));
}

} // namespace platform::bluetooth
