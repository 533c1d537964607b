#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "app/planogram/SKRBluetoothCommunicator.h"
#include "testsupport/MainLoop.h"

namespace vitrane::app {
namespace {

using platform::DispatchQueue;
using namespace platform::bluetooth;

constexpr const char* kTablet = "tablet-1";

// A central that records what it is asked and answers each step as a tablet would,
// on the queue the port was given.
class ScriptedCentral final : public Central {
public:
    ScriptedCentral(std::weak_ptr<CentralDelegate> delegate, DispatchQueue queue)
        : delegate_(std::move(delegate))
        , queue_(std::move(queue))
    {
    }

    bool hasDataCharacteristic = true;
    ManagerState currentState = ManagerState::poweredOn;

    void emit(std::function<void(CentralDelegate&)> event)
    {
        queue_.async([delegate = delegate_, event = std::move(event)] {
            if (auto strong = delegate.lock())
                event(*strong);
        });
    }
    std::vector<std::string> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    ManagerState state() const override { return currentState; }
    void scanForPeripherals(bool duplicates) override { record(duplicates ? "scan+duplicates" : "scan"); }
    void stopScan() override { record("stopScan"); }
    PeripheralState peripheralState(const std::string&) const override
    {
        std::lock_guard lock(mutex_);
        return linkState_;
    }
    void connect(const std::string& peripheral) override
    {
        record("connect");
        setLink(PeripheralState::connecting);
        emit([peripheral, this](CentralDelegate& d) {
            setLink(PeripheralState::connected);
            d.centralDidConnectPeripheral(peripheral);
        });
    }
    void cancelConnection(const std::string& peripheral) override
    {
        record("cancel");
        emit([peripheral, this](CentralDelegate& d) {
            setLink(PeripheralState::disconnected);
            d.centralDidDisconnectPeripheral(peripheral);
        });
    }
    void discoverServices(const std::string& peripheral, const std::vector<std::string>&) override
    {
        record("services");
        emit([peripheral](CentralDelegate& d) {
            d.peripheralDidDiscoverServices(peripheral, {"180A", SKRBluetoothCommunicator::serviceUUID}, false);
        });
    }
    void discoverCharacteristics(
        const std::string& peripheral, const std::string& service, const std::vector<std::string>&) override
    {
        record("characteristics");
        std::vector<std::string> found{"2A29"};
        if (hasDataCharacteristic)
            found.push_back(SKRBluetoothCommunicator::dataCharacteristicUUID);
        emit([peripheral, service, found](
                 CentralDelegate& d) { d.peripheralDidDiscoverCharacteristics(peripheral, service, found, false); });
    }
    void readValue(const std::string& peripheral, const std::string&, const std::string& characteristic) override
    {
        record("read");
        emit([peripheral, characteristic](CentralDelegate& d) {
            d.peripheralDidUpdateValue(peripheral, characteristic, std::string("PLANO-42"));
        });
    }

private:
    void record(std::string call)
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    void setLink(PeripheralState state)
    {
        std::lock_guard lock(mutex_);
        linkState_ = state;
    }

    std::weak_ptr<CentralDelegate> delegate_;
    DispatchQueue queue_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    PeripheralState linkState_ = PeripheralState::disconnected;
};

class ScriptedPeripheralManager final : public PeripheralManager {
public:
    ScriptedPeripheralManager(std::weak_ptr<PeripheralManagerDelegate> delegate, DispatchQueue queue)
        : delegate_(std::move(delegate))
        , queue_(std::move(queue))
    {
    }
    void emit(std::function<void(PeripheralManagerDelegate&)> event)
    {
        queue_.async([delegate = delegate_, event = std::move(event)] {
            if (auto strong = delegate.lock())
                event(*strong);
        });
    }

    struct Answer {
        std::uint64_t id;
        AttResult result;
        std::string value;
    };
    std::mutex mutex;
    std::vector<Answer> answers;
    std::vector<std::string> calls;

    ManagerState state() const override { return ManagerState::poweredOn; }
    bool isAdvertising() const override { return false; }
    void addService(const LocalService& service) override
    {
        note("add " + service.value);
        emit([uuid = service.service](PeripheralManagerDelegate& d) { d.peripheralManagerDidAddService(uuid, false); });
    }
    void removeService(const std::string&) override { note("remove"); }
    void startAdvertising(const std::vector<std::string>& services) override { note("advertise " + services.at(0)); }
    void stopAdvertising() override { note("stopAdvertising"); }
    void respond(std::uint64_t id, AttResult result, const std::string& value) override
    {
        std::lock_guard lock(mutex);
        answers.push_back({id, result, value});
    }

private:
    void note(std::string call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    std::weak_ptr<PeripheralManagerDelegate> delegate_;
    DispatchQueue queue_;
};

// Records every delegate call in order, on the main thread.
class RecordingListener final : public SKRBluetoothCommunicatorListeningDelegate {
public:
    explicit RecordingListener(unsigned methods = ~0u)
        : methods_(methods)
    {
    }
    unsigned implementedMethods() const override { return methods_; }
    void bluetoothCommunicatorDidDiscoverPeripheral(
        SKRBluetoothCommunicator&, const std::shared_ptr<SKRPeripheral>& p) override
    {
        add("discovered", p);
    }
    void bluetoothCommunicatorDidUpdateRSSIForPeripheral(
        SKRBluetoothCommunicator&, const std::shared_ptr<SKRPeripheral>& p) override
    {
        add("rssi " + std::to_string(p->RSSI()), p);
    }
    void bluetoothCommunicatorWillBeginDataConnectionToPeripheral(
        SKRBluetoothCommunicator&, const std::shared_ptr<SKRPeripheral>& p) override
    {
        add("will connect", p);
    }
    void bluetoothCommunicatorDidReceiveData(
        SKRBluetoothCommunicator&, const std::string& data, const std::shared_ptr<SKRPeripheral>& p) override
    {
        add("data " + data, p);
    }
    void bluetoothCommunicatorDidDisconnectPeripheral(
        SKRBluetoothCommunicator&, const std::shared_ptr<SKRPeripheral>& p) override
    {
        add("disconnected", p);
    }

    std::vector<std::string> events;
    bool offMainThread = false;

private:
    void add(std::string event, const std::shared_ptr<SKRPeripheral>& p)
    {
        offMainThread = offMainThread || !DispatchQueue::isMainThread();
        events.push_back(event + (p ? "" : " (none)"));
    }
    unsigned methods_;
};

class BeamListening : public ::testing::Test {
protected:
    void SetUp() override
    {
        communicator = SKRBluetoothCommunicator::make(
            [this](auto delegate, const DispatchQueue& queue) {
                auto made = std::make_unique<ScriptedCentral>(std::move(delegate), queue);
                central = made.get();
                return made;
            },
            [this](auto delegate, const DispatchQueue& queue) {
                auto made = std::make_unique<ScriptedPeripheralManager>(std::move(delegate), queue);
                manager = made.get();
                return made;
            });
    }

    void listen(unsigned methods = ~0u)
    {
        listener = std::make_shared<RecordingListener>(methods);
        communicator->setListeningDelegate(listener);
        communicator->startListening();
    }

    void advertise(int rssi)
    {
        central->emit([rssi](CentralDelegate& d) { d.centralDidDiscoverPeripheral(kTablet, rssi); });
    }

    // Waits until the central was asked `call`, then lets the main queue settle.
    void waitForCall(const std::string& call)
    {
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
            auto calls = central->calls();
            return std::find(calls.begin(), calls.end(), call) != calls.end();
        })) << call;
    }

    void settle()
    {
        // The Bluetooth queue's work and the main queue's blocks it queued.
        for (int i = 0; i < 3; ++i) {
            communicator->connectedPeripherals();
            testsupport::drainMainLoop();
        }
    }

    std::shared_ptr<SKRBluetoothCommunicator> communicator;
    ScriptedCentral* central = nullptr;
    ScriptedPeripheralManager* manager = nullptr;
    std::shared_ptr<RecordingListener> listener;
};

TEST_F(BeamListening, ConnectsOnlyWhenTheSignalIsStrongerThanTheThresholdAndReal)
{
    struct Case {
        int rssi;
        bool connects;
    };
    for (const Case& c : {Case{-32, false}, Case{-31, true}, Case{0, false}, Case{127, false}, Case{-90, false}}) {
        SetUp();
        central = nullptr;
        communicator->centralManager();
        listen(~0u & ~SKRBluetoothCommunicatorListeningDelegate::didReceiveData);
        advertise(c.rssi);
        settle();
        const auto calls = central->calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "connect"), c.connects ? 1 : 0) << c.rssi;
        EXPECT_EQ(communicator->peripheralWithIdentifier(kTablet)->RSSI(), c.rssi);
    }
}

TEST_F(BeamListening, OneBeamRunsFromAdvertisementToTheRemovedWrapperOnTheMainQueue)
{
    listen();
    EXPECT_EQ(central->calls().front(), "scan+duplicates");
    advertise(-20);
    waitForCall("cancel");
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return listener->events.size() == 5; }));
    EXPECT_EQ(listener->events,
        (std::vector<std::string>{"discovered", "rssi -20", "will connect", "data PLANO-42", "disconnected"}));
    EXPECT_FALSE(listener->offMainThread);
    EXPECT_EQ(central->calls(),
        (std::vector<std::string>{"scan+duplicates", "connect", "services", "characteristics", "read", "cancel"}));
    EXPECT_TRUE(communicator->connectedPeripherals().empty());
}

TEST_F(BeamListening, ALinkStaysOpenWhenNobodyTakesTheDataAndClosesWithoutTheCharacteristic)
{
    listen(SKRBluetoothCommunicatorListeningDelegate::didDiscoverPeripheral);
    advertise(-10);
    waitForCall("read");
    settle();
    auto calls = central->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cancel"), 0);
    EXPECT_EQ(communicator->connectedPeripherals().size(), 1u);

    // A tablet whose service lacks the data characteristic is let go.
    SetUp();
    communicator->centralManager();
    central->hasDataCharacteristic = false;
    listen();
    advertise(-10);
    waitForCall("cancel");
    calls = central->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "read"), 0);
}

TEST_F(BeamListening, LookupsFindNothingInAnEmptyOrClearedListAndPowerOnScansAgain)
{
    EXPECT_EQ(communicator->peripheralWithIdentifier(kTablet), nullptr);
    listen(0);
    central->currentState = ManagerState::poweredOn;
    advertise(-80);
    settle();
    ASSERT_NE(communicator->peripheralWithIdentifier(kTablet), nullptr);
    communicator->stopListening();
    EXPECT_TRUE(communicator->connectedPeripherals().empty());
    EXPECT_EQ(communicator->peripheralWithIdentifier(kTablet), nullptr);
    EXPECT_EQ(central->calls().back(), "stopScan");

    central->emit([](CentralDelegate& d) { d.centralDidUpdateState(ManagerState::poweredOff); });
    central->emit([](CentralDelegate& d) { d.centralDidUpdateState(ManagerState::poweredOn); });
    waitForCall("stopScan");
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return central->calls().back() == "scan+duplicates"; }));
}

class RecordingBroadcaster final : public SKRBluetoothCommunicatorBroadcastingDelegate {
public:
    unsigned implementedMethods() const override { return didBeginSendingData | didFinishSendingData; }
    void didBeginSendingDataFromBluetoothCommunicator(SKRBluetoothCommunicator&) override { events.push_back("begin"); }
    void didFinishSendingDataFromBluetoothCommunicator(SKRBluetoothCommunicator&) override
    {
        events.push_back("finish");
    }
    std::vector<std::string> events;
};

TEST_F(BeamListening, ReadRequestsAreAnsweredFromTheOffsetAndPastTheEndWithError7)
{
    auto broadcaster = std::make_shared<RecordingBroadcaster>();
    communicator->setBroadcastingDelegate(broadcaster);
    communicator->startBroadcastingData(std::nullopt);
    EXPECT_EQ(manager, nullptr);
    communicator->startBroadcastingData(std::string("PLANO-42"));
    ASSERT_NE(manager, nullptr);
    manager->emit([](PeripheralManagerDelegate& d) { d.peripheralManagerDidUpdateState(ManagerState::poweredOn); });

    struct Case {
        std::size_t offset;
        AttResult result;
        std::string value;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {0, AttResult::success, "PLANO-42", {"begin"}},
        {6, AttResult::success, "42", {}},
        {8, AttResult::success, "", {}},
        {9, AttResult::invalidOffset, "", {"finish"}},
    };
    std::uint64_t id = 0;
    for (const auto& c : cases) {
        broadcaster->events.clear();
        ++id;
        manager->emit([id, offset = c.offset](PeripheralManagerDelegate& d) {
            d.peripheralManagerDidReceiveRead({id, SKRBluetoothCommunicator::dataCharacteristicUUID, offset});
        });
        // Once a later block of the manager's queue ran, the read's notification is on the main queue.
        std::atomic<bool> handled{false};
        manager->emit([&handled](PeripheralManagerDelegate&) { handled = true; });
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return handled.load(); }));
        testsupport::drainMainLoop();
        ASSERT_EQ(manager->answers.size(), id);
        std::lock_guard lock(manager->mutex);
        EXPECT_EQ(manager->answers.back().result, c.result) << c.offset;
        EXPECT_EQ(manager->answers.back().value, c.value) << c.offset;
        EXPECT_EQ(broadcaster->events, c.events) << c.offset;
    }
    {
        std::lock_guard lock(manager->mutex);
        EXPECT_EQ(manager->calls,
            (std::vector<std::string>{
                "add PLANO-42", std::string("advertise ") + SKRBluetoothCommunicator::serviceUUID}));
    }
    communicator->stopBroadcastingData();
    std::lock_guard lock(manager->mutex);
    EXPECT_EQ(manager->calls.back(), "remove");
}

} // namespace
} // namespace vitrane::app
