#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>

#include "app/planogram/SKRBluetoothCommunicator.h"
#include "testsupport/BlueZStandIn.h"
#include "testsupport/MainLoop.h"
#include "testsupport/PrivateBus.h"

namespace vitrane::app {
namespace {

using namespace std::chrono_literals;
using platform::DispatchQueue;
using vitrane::core::testing::BlueZStandIn;

constexpr const char* kBeamedValue = "PLANO-0123456789-XYZ"; // 20 bytes: read at 0, 8, 16 and 20

class BeamLog final : public SKRBluetoothCommunicatorListeningDelegate {
public:
    explicit BeamLog(unsigned methods = ~0u)
        : methods_(methods)
    {
    }
    unsigned implementedMethods() const override { return methods_; }
    void bluetoothCommunicatorDidDiscoverPeripheral(
        SKRBluetoothCommunicator&, const std::shared_ptr<SKRPeripheral>&) override
    {
        events.push_back("discovered");
    }
    void bluetoothCommunicatorDidUpdateRSSIForPeripheral(
        SKRBluetoothCommunicator&, const std::shared_ptr<SKRPeripheral>& p) override
    {
        events.push_back("rssi " + std::to_string(p->RSSI()));
    }
    void bluetoothCommunicatorWillBeginDataConnectionToPeripheral(
        SKRBluetoothCommunicator&, const std::shared_ptr<SKRPeripheral>&) override
    {
        events.push_back("will connect");
    }
    void bluetoothCommunicatorDidReceiveData(
        SKRBluetoothCommunicator&, const std::string& data, const std::shared_ptr<SKRPeripheral>& p) override
    {
        events.push_back("data " + data + (p ? " from " + p->peripheral() : ""));
    }
    void bluetoothCommunicatorDidDisconnectPeripheral(
        SKRBluetoothCommunicator&, const std::shared_ptr<SKRPeripheral>&) override
    {
        events.push_back("disconnected");
    }
    std::vector<std::string> events;

private:
    unsigned methods_;
};

class BeamOverBlueZ : public ::testing::Test {
protected:
    std::shared_ptr<SKRBluetoothCommunicator> makeCommunicator()
    {
        const std::string address = bus.address();
        return SKRBluetoothCommunicator::make(
            [address](auto delegate, const DispatchQueue& queue) {
                return platform::bluetooth::makeBlueZCentral(std::move(delegate), queue, address);
            },
            [address](auto delegate, const DispatchQueue& queue) {
                return platform::bluetooth::makeBlueZPeripheralManager(std::move(delegate), queue, address);
            });
    }

    // Waits for the central's first state report and lets the main queue settle.
    void waitForState(SKRBluetoothCommunicator& communicator)
    {
        ASSERT_TRUE(testsupport::runMainLoopUntil(
            [&] { return communicator.centralManager().state() != platform::bluetooth::ManagerState::unknown; }));
        testsupport::runMainLoopUntil([] { return false; }, 100ms);
    }

    ::testsupport::PrivateBus bus;
};

TEST_F(BeamOverBlueZ, AClosePeripheralIsReadAtOffsetsReportedAndLetGo)
{
    BlueZStandIn bluez(bus.address(), true, kBeamedValue);
    ASSERT_TRUE(bluez.ok());
    auto communicator = makeCommunicator();
    auto log = std::make_shared<BeamLog>();
    communicator->setListeningDelegate(log);
    communicator->startListening();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return bluez.count("StartDiscovery") == 1; }));
    EXPECT_TRUE(bluez.record().lowEnergyFilter);
    EXPECT_TRUE(bluez.record().duplicates);

    bluez.advertise(-32);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return log->events.size() == 2; }));
    bluez.advertise(-31);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return communicator->connectedPeripherals().empty(); }));
    testsupport::runMainLoopUntil([] { return false; }, 100ms);
    EXPECT_EQ(log->events,
        (std::vector<std::string>{"discovered", "rssi -32", "rssi -31", "will connect",
            std::string("data ") + kBeamedValue + " from " + BlueZStandIn::tabletPath, "disconnected"}));
    EXPECT_EQ(bluez.record().readOffsets, (std::vector<int>{0, 8, 16, 20}));
    EXPECT_EQ(bluez.count("Connect"), 1);
    EXPECT_EQ(bluez.count("Disconnect"), 1);
}

TEST_F(BeamOverBlueZ, ASwitchedOffAdapterScansAtEachPowerOnAlsoAfterStopListening)
{
    BlueZStandIn bluez(bus.address(), false, kBeamedValue);
    ASSERT_TRUE(bluez.ok());
    auto communicator = makeCommunicator();
    auto log = std::make_shared<BeamLog>();
    communicator->setListeningDelegate(log);
    communicator->startListening();
    waitForState(*communicator);
    EXPECT_EQ(communicator->centralManager().state(), platform::bluetooth::ManagerState::poweredOff);
    EXPECT_EQ(bluez.count("StartDiscovery"), 0);

    bluez.setPowered(true);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return bluez.count("StartDiscovery") == 1; }));
    bluez.advertise(-70);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return communicator->connectedPeripherals().size() == 1; }));
    communicator->stopListening();
    EXPECT_TRUE(communicator->connectedPeripherals().empty());
    EXPECT_EQ(communicator->peripheralWithIdentifier(BlueZStandIn::tabletPath), nullptr);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return bluez.count("StopDiscovery") == 1; }));

    bluez.setPowered(false);
    bluez.setPowered(true);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return bluez.count("StartDiscovery") == 2; }));
}

TEST_F(BeamOverBlueZ, WithoutBlueZListeningIsUnsupportedAndQuiet)
{
    auto communicator = makeCommunicator();
    auto log = std::make_shared<BeamLog>();
    communicator->setListeningDelegate(log);
    communicator->startListening();
    waitForState(*communicator);
    EXPECT_EQ(communicator->centralManager().state(), platform::bluetooth::ManagerState::unsupported);
    communicator->stopListening();
    EXPECT_TRUE(log->events.empty());
    EXPECT_TRUE(communicator->connectedPeripherals().empty());
}

class BroadcastLog final : public SKRBluetoothCommunicatorBroadcastingDelegate {
public:
    unsigned implementedMethods() const override { return didBeginSendingData | didFinishSendingData; }
    void didBeginSendingDataFromBluetoothCommunicator(SKRBluetoothCommunicator&) override { events.push_back("begin"); }
    void didFinishSendingDataFromBluetoothCommunicator(SKRBluetoothCommunicator&) override
    {
        events.push_back("finish");
    }
    std::vector<std::string> events;
};

// The connection that serves the registered application: the one of the bus's clients
// that answers for its object tree.
std::string applicationOwner(GDBusConnection* client, const std::string& application)
{
    GVariant* names
        = g_dbus_connection_call_sync(client, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "ListNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    std::string owner;
    GVariantIter* iter = nullptr;
    g_variant_get(names, "(as)", &iter);
    const gchar* name = nullptr;
    while (owner.empty() && g_variant_iter_next(iter, "&s", &name)) {
        if (name[0] != ':' || g_strcmp0(name, g_dbus_connection_get_unique_name(client)) == 0)
            continue;
        GError* error = nullptr;
        GVariant* reply
            = g_dbus_connection_call_sync(client, name, application.c_str(), "org.freedesktop.DBus.ObjectManager",
                "GetManagedObjects", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
        gchar* refusal = error ? g_dbus_error_get_remote_error(error) : nullptr;
        // It refuses strangers, but it is there.
        if (reply || g_strcmp0(refusal, "org.bluez.Error.NotPermitted") == 0)
            owner = name;
        g_free(refusal);
        g_clear_error(&error);
        if (reply)
            g_variant_unref(reply);
    }
    g_variant_iter_free(iter);
    g_variant_unref(names);
    return owner;
}

// The answer to a read of the characteristic at an offset: the bytes, or the error's name.
std::pair<std::optional<std::string>, std::string> readAt(
    GDBusConnection* client, const std::string& owner, const std::string& characteristic, int offset)
{
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "offset", g_variant_new_uint16(static_cast<guint16>(offset)));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(client, owner.c_str(), characteristic.c_str(),
        "org.bluez.GattCharacteristic1", "ReadValue", g_variant_new("(a{sv})", &options), G_VARIANT_TYPE("(ay)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (!reply) {
        gchar* name = g_dbus_error_get_remote_error(error);
        std::string text = name ? name : "";
        g_free(name);
        g_clear_error(&error);
        return {std::nullopt, text};
    }
    GVariant* bytes = g_variant_get_child_value(reply, 0);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_variant_get_fixed_array(bytes, &size, 1));
    std::string value(data ? data : "", size);
    g_variant_unref(bytes);
    g_variant_unref(reply);
    return {value, ""};
}

TEST_F(BeamOverBlueZ, ThePeripheralRoleAnswersBlueZAloneFromTheOffset)
{
    auto bluez = std::make_unique<BlueZStandIn>(bus.address(), true, "");
    ASSERT_TRUE(bluez->ok());
    auto communicator = makeCommunicator();
    auto log = std::make_shared<BroadcastLog>();
    communicator->setBroadcastingDelegate(log);
    communicator->startBroadcastingData(std::string("PLANO-42"));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return bluez->count("RegisterAdvertisement") == 1; }));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return communicator->isBroadcasting(); }));
    const std::string application = bluez->record().application;

    GDBusConnection* client = g_dbus_connection_new_for_address_sync(bus.address().c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(client, nullptr);
    const std::string owner = applicationOwner(client, application);
    ASSERT_FALSE(owner.empty());
    // A stranger on the bus reads nothing.
    EXPECT_EQ(readAt(client, owner, application + "/service0/char0", 0).second, "org.bluez.Error.NotPermitted");

    // The client becomes the Bluetooth service.
    bluez.reset();
    GVariant* claimed = g_dbus_connection_call_sync(client, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.bluez", 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    ASSERT_NE(claimed, nullptr);
    g_variant_unref(claimed);

    GVariant* tree = g_dbus_connection_call_sync(client, owner.c_str(), application.c_str(),
        "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr, G_VARIANT_TYPE("(a{oa{sa{sv}}})"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    ASSERT_NE(tree, nullptr);
    // The object that offers the characteristic, and its UUID.
    std::string characteristic;
    std::string uuid;
    GVariantIter* objects = nullptr;
    g_variant_get(tree, "(a{oa{sa{sv}}})", &objects);
    const gchar* path = nullptr;
    GVariant* interfaces = nullptr;
    while (g_variant_iter_next(objects, "{&o@a{sa{sv}}}", &path, &interfaces)) {
        GVariant* props = g_variant_lookup_value(interfaces, "org.bluez.GattCharacteristic1", G_VARIANT_TYPE("a{sv}"));
        if (props) {
            characteristic = path;
            const gchar* text = nullptr;
            if (g_variant_lookup(props, "UUID", "&s", &text))
                uuid = text;
            g_variant_unref(props);
        }
        g_variant_unref(interfaces);
    }
    g_variant_iter_free(objects);
    g_variant_unref(tree);
    ASSERT_FALSE(characteristic.empty());
    EXPECT_EQ(uuid, SKRBluetoothCommunicator::dataCharacteristicUUID);

    struct Case {
        int offset;
        std::optional<std::string> value;
        std::string error;
        std::vector<std::string> events;
    };
    for (const Case& c : {Case{0, "PLANO-42", "", {"begin"}}, Case{8, "", "", {}},
             Case{9, std::nullopt, "org.bluez.Error.InvalidOffset", {"finish"}}}) {
        log->events.clear();
        const auto [value, error] = readAt(client, owner, characteristic, c.offset);
        EXPECT_EQ(value, c.value) << c.offset;
        EXPECT_EQ(error, c.error) << c.offset;
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return log->events == c.events; }, 2s)) << c.offset;
    }
    g_object_unref(client);

    communicator->stopBroadcastingData();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !communicator->isBroadcasting(); }));
}

} // namespace
} // namespace vitrane::app
