#include <gio/gio.h>

#include <atomic>
#include <map>

#include "platform/bluetooth/Bluetooth.h"
#include "platform/bluetooth/detail/BlueZ.h"
#include "platform/bus/BusThread.h"
#include "platform/dispatch/DispatchQueue.h"

namespace platform::bluetooth {
namespace {

using namespace detail;

constexpr const char* kApplication = "/com/vastel/skerrin/application";
constexpr const char* kServicePath = "/com/vastel/skerrin/application/service0";
constexpr const char* kCharacteristicPath = "/com/vastel/skerrin/application/service0/char0";
constexpr const char* kAdvertisementPath = "/com/vastel/skerrin/advertisement0";

constexpr const char* kIntrospection = R"XML(
<node>
  <interface name="org.freedesktop.DBus.ObjectManager">
    <method name="GetManagedObjects"><arg type="a{oa{sa{sv}}}" direction="out"/></method>
  </interface>
  <interface name="org.bluez.GattService1">
    <property name="UUID" type="s" access="read"/>
    <property name="Primary" type="b" access="read"/>
  </interface>
  <interface name="org.bluez.GattCharacteristic1">
    <method name="ReadValue"><arg type="a{sv}" direction="in"/><arg type="ay" direction="out"/></method>
    <property name="UUID" type="s" access="read"/>
    <property name="Service" type="o" access="read"/>
    <property name="Flags" type="as" access="read"/>
  </interface>
  <interface name="org.bluez.LEAdvertisement1">
    <method name="Release"/>
    <property name="Type" type="s" access="read"/>
    <property name="ServiceUUIDs" type="as" access="read"/>
  </interface>
</node>)XML";

// The peripheral role: an application of one service and one readable characteristic
// registered with BlueZ's GATT manager, and an advertisement of the service UUIDs only.
class BlueZPeripheralManager final : public PeripheralManager {
public:
    BlueZPeripheralManager(
        std::weak_ptr<PeripheralManagerDelegate> delegate, DispatchQueue queue, std::string busAddress)
        : delegate_(std::move(delegate))
        , queue_(std::move(queue))
        , node_(g_dbus_node_info_new_for_xml(kIntrospection, nullptr))
        , thread_(std::make_unique<BusThread>(std::move(busAddress)))
    {
        thread_->post([this] { start(); });
    }

    ~BlueZPeripheralManager() override
    {
        thread_->run([this] {
            unregisterApplication();
            stopAdvertisingNow();
            for (auto& [id, invocation] : reads_)
                g_dbus_method_invocation_return_dbus_error(invocation, "org.bluez.Error.Failed", "Gone");
            reads_.clear();
            if (subscription_)
                g_dbus_connection_signal_unsubscribe(thread_->bus(), subscription_);
            closing_ = true;
        });
        thread_.reset();
        g_dbus_node_info_unref(node_);
    }

    ManagerState state() const override { return state_.load(); }
    bool isAdvertising() const override { return advertising_.load(); }

    void addService(const LocalService& service) override
    {
        thread_->post([this, service] {
            unregisterApplication();
            service_ = service;
            registered_.push_back(exportObject(kApplication, "org.freedesktop.DBus.ObjectManager"));
            registered_.push_back(exportObject(kServicePath, kGattService));
            registered_.push_back(exportObject(kCharacteristicPath, kGattCharacteristic));
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
            g_dbus_connection_call(thread_->bus(), kBlueZ, adapter_.c_str(), kGattManager, "RegisterApplication",
                g_variant_new("(oa{sv})", kApplication, &options), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                kCallTimeoutMs, nullptr, &BlueZPeripheralManager::onRegistered, this);
        });
    }

    void removeService(const std::string&) override
    {
        thread_->post([this] { unregisterApplication(); });
    }

    void startAdvertising(const std::vector<std::string>& services) override
    {
        thread_->post([this, services] {
            stopAdvertisingNow();
            advertisedServices_ = services;
            advertisement_ = exportObject(kAdvertisementPath, "org.bluez.LEAdvertisement1");
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
            g_dbus_connection_call(thread_->bus(), kBlueZ, adapter_.c_str(), kAdvertisingManager,
                "RegisterAdvertisement", g_variant_new("(oa{sv})", kAdvertisementPath, &options), nullptr,
                G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &BlueZPeripheralManager::onAdvertising, this);
        });
    }

    void stopAdvertising() override
    {
        thread_->post([this] { stopAdvertisingNow(); });
    }

    void respond(std::uint64_t request, AttResult result, const std::string& value) override
    {
        thread_->post([this, request, result, value] {
            auto found = reads_.find(request);
            if (found == reads_.end())
                return;
            GDBusMethodInvocation* invocation = found->second;
            reads_.erase(found);
            if (result == AttResult::success)
                g_dbus_method_invocation_return_value(invocation,
                    g_variant_new(
                        "(@ay)", g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, value.data(), value.size(), 1)));
            else if (result == AttResult::invalidOffset)
                g_dbus_method_invocation_return_dbus_error(
                    invocation, "org.bluez.Error.InvalidOffset", "The offset lies past the value");
            else
                g_dbus_method_invocation_return_dbus_error(invocation, "org.bluez.Error.Failed", "Read refused");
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
            auto objects = managedObjects(thread_->bus());
            adapter_ = objects ? firstAdapter(objects.get()) : std::string();
            if (!adapter_.empty()) {
                subscription_ = g_dbus_connection_signal_subscribe(thread_->bus(), kBlueZ,
                    "org.freedesktop.DBus.Properties", "PropertiesChanged", adapter_.c_str(), kAdapter,
                    G_DBUS_SIGNAL_FLAGS_NONE, &BlueZPeripheralManager::onPropertiesChanged, this, nullptr);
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
        tell([state](PeripheralManagerDelegate& d) { d.peripheralManagerDidUpdateState(state); });
    }

    static void onPropertiesChanged(
        GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer data)
    {
        auto* self = static_cast<BlueZPeripheralManager*>(data);
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)")))
            return;
        GVariant* changed = nullptr;
        g_variant_get(parameters, "(&s@a{sv}@as)", nullptr, &changed, nullptr);
        Variant held(changed);
        gboolean powered = FALSE;
        if (g_variant_lookup(changed, "Powered", "b", &powered))
            self->updateState(powered ? ManagerState::poweredOn : ManagerState::poweredOff);
    }

    static void onRegistered(GObject* source, GAsyncResult* result, gpointer data)
    {
        auto* self = static_cast<BlueZPeripheralManager*>(data);
        Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
        if (self->closing_)
            return;
        self->applicationRegistered_ = reply != nullptr;
        const std::string service = self->service_ ? self->service_->service : std::string();
        const bool failed = !reply;
        self->tell(
            [service, failed](PeripheralManagerDelegate& d) { d.peripheralManagerDidAddService(service, failed); });
    }

    static void onAdvertising(GObject* source, GAsyncResult* result, gpointer data)
    {
        auto* self = static_cast<BlueZPeripheralManager*>(data);
        Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
        if (self->closing_)
            return;
        self->advertising_.store(reply != nullptr);
        const bool failed = !reply;
        self->tell([failed](PeripheralManagerDelegate& d) { d.peripheralManagerDidStartAdvertising(failed); });
    }

    guint exportObject(const char* path, const char* interface)
    {
        static const GDBusInterfaceVTable vtable = {
            &BlueZPeripheralManager::onMethod,
            &BlueZPeripheralManager::onGetProperty,
            nullptr,
            {},
        };
        GDBusInterfaceInfo* info = g_dbus_node_info_lookup_interface(node_, interface);
        return thread_->bus() && info
            ? g_dbus_connection_register_object(thread_->bus(), path, info, &vtable, this, nullptr, nullptr)
            : 0;
    }

    void unregisterApplication()
    {
        if (applicationRegistered_)
            Variant(call(
                thread_->bus(), adapter_, kGattManager, "UnregisterApplication", g_variant_new("(o)", kApplication)));
        applicationRegistered_ = false;
        for (guint id : registered_) {
            if (id)
                g_dbus_connection_unregister_object(thread_->bus(), id);
        }
        registered_.clear();
        service_.reset();
    }

    void stopAdvertisingNow()
    {
        if (advertising_.exchange(false))
            Variant(call(thread_->bus(), adapter_, kAdvertisingManager, "UnregisterAdvertisement",
                g_variant_new("(o)", kAdvertisementPath)));
        if (advertisement_)
            g_dbus_connection_unregister_object(thread_->bus(), advertisement_);
        advertisement_ = 0;
    }

    // True when the call comes from the connection that owns BlueZ's name now.
    bool fromBlueZ(GDBusMethodInvocation* invocation) const
    {
        Variant reply(g_dbus_connection_call_sync(thread_->bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "GetNameOwner", g_variant_new("(s)", kBlueZ), G_VARIANT_TYPE("(s)"),
            G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr));
        if (!reply)
            return false;
        const gchar* owner = nullptr;
        g_variant_get(reply.get(), "(&s)", &owner);
        return g_strcmp0(owner, g_dbus_method_invocation_get_sender(invocation)) == 0;
    }

    GVariant* propertiesOf(const std::string& path) const
    {
        GVariantBuilder properties;
        g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
        if (path == kServicePath) {
            g_variant_builder_add(&properties, "{sv}", "UUID", g_variant_new_string(service_->service.c_str()));
            g_variant_builder_add(&properties, "{sv}", "Primary", g_variant_new_boolean(TRUE));
        } else {
            const gchar* flags[] = {"read", nullptr};
            g_variant_builder_add(&properties, "{sv}", "UUID", g_variant_new_string(service_->characteristic.c_str()));
            g_variant_builder_add(&properties, "{sv}", "Service", g_variant_new_object_path(kServicePath));
            g_variant_builder_add(&properties, "{sv}", "Flags", g_variant_new_strv(flags, -1));
        }
        return g_variant_builder_end(&properties);
    }

    static void onMethod(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface, const gchar* method,
        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<BlueZPeripheralManager*>(data);
        // The application and the advertisement serve BlueZ alone: any other client of the
        // bus is refused.
        if (!self->fromBlueZ(invocation)) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.bluez.Error.NotPermitted", "Only the Bluetooth service may call this object");
            return;
        }
        const std::string name = method;
        if (name == "GetManagedObjects" && self->service_) {
            GVariantBuilder objects;
            g_variant_builder_init(&objects, G_VARIANT_TYPE("a{oa{sa{sv}}}"));
            for (const char* object : {kServicePath, kCharacteristicPath}) {
                const char* objectInterface = object == kServicePath ? kGattService : kGattCharacteristic;
                GVariantBuilder interfaces;
                g_variant_builder_init(&interfaces, G_VARIANT_TYPE("a{sa{sv}}"));
                g_variant_builder_add(&interfaces, "{s@a{sv}}", objectInterface, self->propertiesOf(object));
                g_variant_builder_add(&objects, "{oa{sa{sv}}}", object, &interfaces);
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{oa{sa{sv}}})", &objects));
            return;
        }
        if (name == "ReadValue" && g_strcmp0(path, kCharacteristicPath) == 0 && self->service_) {
            GVariant* options = g_variant_get_child_value(parameters, 0);
            guint16 offset = 0;
            g_variant_lookup(options, "offset", "q", &offset);
            g_variant_unref(options);
            const std::uint64_t id = ++self->nextRead_;
            self->reads_[id] = invocation;
            ReadRequest request{id, upperCase(self->service_->characteristic), offset};
            self->tell([request](PeripheralManagerDelegate& d) { d.peripheralManagerDidReceiveRead(request); });
            return;
        }
        if (name == "Release") {
            self->advertising_.store(false);
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        (void)interface;
        g_dbus_method_invocation_return_dbus_error(invocation, "org.bluez.Error.NotSupported", "Not supported");
    }

    static GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* name,
        GError** error, gpointer data)
    {
        auto* self = static_cast<BlueZPeripheralManager*>(data);
        if (g_strcmp0(path, kAdvertisementPath) == 0) {
            if (g_strcmp0(name, "Type") == 0)
                return g_variant_new_string("peripheral");
            GVariantBuilder uuids;
            g_variant_builder_init(&uuids, G_VARIANT_TYPE("as"));
            for (const auto& uuid : self->advertisedServices_)
                g_variant_builder_add(&uuids, "s", uuid.c_str());
            return g_variant_builder_end(&uuids);
        }
        if (!self->service_) {
            g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT, "No service");
            return nullptr;
        }
        Variant properties(g_variant_ref_sink(self->propertiesOf(path)));
        GVariant* value = g_variant_lookup_value(properties.get(), name, nullptr);
        if (!value)
            g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
        return value;
    }

    std::weak_ptr<PeripheralManagerDelegate> delegate_;
    DispatchQueue queue_;
    GDBusNodeInfo* node_;
    std::atomic<ManagerState> state_{ManagerState::unknown};
    std::atomic<bool> advertising_{false};

    // Bus thread only.
    std::string adapter_;
    guint subscription_ = 0;
    std::optional<LocalService> service_;
    std::vector<guint> registered_;
    bool applicationRegistered_ = false;
    guint advertisement_ = 0;
    std::vector<std::string> advertisedServices_;
    std::map<std::uint64_t, GDBusMethodInvocation*> reads_;
    std::uint64_t nextRead_ = 0;
    bool closing_ = false;

    std::unique_ptr<BusThread> thread_;
};

} // namespace

std::unique_ptr<PeripheralManager> makeBlueZPeripheralManager(
    std::weak_ptr<PeripheralManagerDelegate> delegate, const DispatchQueue& queue, std::string busAddress)
{
    return std::make_unique<BlueZPeripheralManager>(std::move(delegate), queue, std::move(busAddress));
}

} // namespace platform::bluetooth
