#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/planogram/SKRPeripheral.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::app {

class SKRBluetoothCommunicator;

// Every method is optional: a delegate names those it implements in implementedMethods().
class SKRBluetoothCommunicatorListeningDelegate {
public:
    enum Method : unsigned {
        didDiscoverPeripheral = 1u << 0,
        didUpdateRSSIForPeripheral = 1u << 1,
        willBeginDataConnectionToPeripheral = 1u << 2,
        didReceiveData = 1u << 3,
        didDisconnectPeripheral = 1u << 4,
    };
    virtual ~SKRBluetoothCommunicatorListeningDelegate() = default;
    virtual unsigned implementedMethods() const = 0;

    virtual void bluetoothCommunicatorDidDiscoverPeripheral(
        SKRBluetoothCommunicator&, const std::shared_ptr<SKRPeripheral>&)
    {
    }
    virtual void bluetoothCommunicatorDidUpdateRSSIForPeripheral(
        SKRBluetoothCommunicator&, const std::shared_ptr<SKRPeripheral>&)
    {
    }
    virtual void bluetoothCommunicatorWillBeginDataConnectionToPeripheral(
        SKRBluetoothCommunicator&, const std::shared_ptr<SKRPeripheral>&)
    {
    }
    // The peripheral is null when it is no longer listed.
    virtual void bluetoothCommunicatorDidReceiveData(
        SKRBluetoothCommunicator&, const std::string& data, const std::shared_ptr<SKRPeripheral>& peripheral)
    {
        (void)data;
        (void)peripheral;
    }
    virtual void bluetoothCommunicatorDidDisconnectPeripheral(
        SKRBluetoothCommunicator&, const std::shared_ptr<SKRPeripheral>&)
    {
    }
};

class SKRBluetoothCommunicatorBroadcastingDelegate {
public:
    enum Method : unsigned {
        didBeginSendingData = 1u << 0,
        didFinishSendingData = 1u << 1,
    };
    virtual ~SKRBluetoothCommunicatorBroadcastingDelegate() = default;
    virtual unsigned implementedMethods() const = 0;

    virtual void didBeginSendingDataFromBluetoothCommunicator(SKRBluetoothCommunicator&) { }
    virtual void didFinishSendingDataFromBluetoothCommunicator(SKRBluetoothCommunicator&) { }
};

// The Bluetooth beam: listens for the planogram tablet (central role), connects when it is
// held right next to the device, reads the one value and reports it; and publishes a value
// for a central to read (peripheral role). Port callbacks run on the serial queue
// `bluetoothQueueLabel`, which alone keeps the list of peripherals; delegates are called
// on the main queue, through weak references.
class SKRBluetoothCommunicator : public std::enable_shared_from_this<SKRBluetoothCommunicator> {
public:
    static constexpr const char* serviceUUID = "D6056678-AF89-48C4-B55B-D3C0D2CE63A6";
    static constexpr const char* dataCharacteristicUUID = "EB5624F0-3E67-466F-9093-FB15045FE2DC";
    static constexpr const char* bluetoothQueueLabel = "com.vastel.ozt.skerrin.bluetooth";
    static constexpr int defaultMinimumRSSI = -32;

    using CentralFactory = std::function<std::unique_ptr<platform::bluetooth::Central>(
        std::weak_ptr<platform::bluetooth::CentralDelegate>, const platform::DispatchQueue&)>;
    using PeripheralManagerFactory = std::function<std::unique_ptr<platform::bluetooth::PeripheralManager>(
        std::weak_ptr<platform::bluetooth::PeripheralManagerDelegate>, const platform::DispatchQueue&)>;

    // Over BlueZ on the system bus.
    static std::shared_ptr<SKRBluetoothCommunicator> make();
    static std::shared_ptr<SKRBluetoothCommunicator> make(
        CentralFactory central, PeripheralManagerFactory peripheralManager);
    ~SKRBluetoothCommunicator();

    void setListeningDelegate(std::weak_ptr<SKRBluetoothCommunicatorListeningDelegate> delegate);
    std::shared_ptr<SKRBluetoothCommunicatorListeningDelegate> listeningDelegate() const;
    void setBroadcastingDelegate(std::weak_ptr<SKRBluetoothCommunicatorBroadcastingDelegate> delegate);
    std::shared_ptr<SKRBluetoothCommunicatorBroadcastingDelegate> broadcastingDelegate() const;

    int minimumRSSI() const;
    void setMinimumRSSI(int minimumRSSI);

    // A copy of the list (taken on the Bluetooth queue).
    std::vector<std::shared_ptr<SKRPeripheral>> connectedPeripherals() const;
    // Made on first use.
    platform::bluetooth::Central& centralManager();

    void startListening();
    // Stops the scan (when powered on) and empties the list; open connections stay.
    void stopListening();
    std::shared_ptr<SKRPeripheral> peripheralWithIdentifier(const std::string& identifier) const;

    // Nothing given: nothing happens.
    void startBroadcastingData(const std::optional<std::string>& data);
    void stopBroadcastingData();
    bool isBroadcasting() const;

private:
    struct Bridge;
    using ListeningMethod = SKRBluetoothCommunicatorListeningDelegate::Method;

    SKRBluetoothCommunicator(CentralFactory central, PeripheralManagerFactory peripheralManager);

    // Bluetooth queue.
    void centralDidUpdateState(platform::bluetooth::ManagerState state);
    void didDiscover(const std::string& peripheral, int rssi);
    void didConnect(const std::string& peripheral);
    void didDisconnect(const std::string& peripheral);
    void didDiscoverServices(const std::string& peripheral, const std::vector<std::string>& services, bool failed);
    void didDiscoverCharacteristics(const std::string& peripheral, const std::string& service,
        const std::vector<std::string>& characteristics, bool failed);
    void didUpdateValue(const std::string& peripheral, const std::optional<std::string>& value);
    std::shared_ptr<SKRPeripheral> listed(const std::string& identifier) const;
    void notify(ListeningMethod method, std::shared_ptr<SKRPeripheral> peripheral);

    // Peripheral manager queue.
    void peripheralManagerDidUpdateState(platform::bluetooth::ManagerState state);
    void peripheralManagerDidAddService(const std::string& service, bool failed);
    void peripheralManagerDidReceiveRead(const platform::bluetooth::ReadRequest& request);
    void notifyBroadcasting(SKRBluetoothCommunicatorBroadcastingDelegate::Method method);

    CentralFactory centralFactory_;
    PeripheralManagerFactory peripheralManagerFactory_;
    std::shared_ptr<Bridge> bridge_;
    platform::DispatchQueue queue_;

    mutable std::mutex mutex_; // delegates, threshold, the managers and the broadcast value
    std::weak_ptr<SKRBluetoothCommunicatorListeningDelegate> listeningDelegate_;
    std::weak_ptr<SKRBluetoothCommunicatorBroadcastingDelegate> broadcastingDelegate_;
    int minimumRSSI_ = defaultMinimumRSSI;
    std::unique_ptr<platform::bluetooth::Central> centralManager_;
    std::shared_ptr<platform::bluetooth::PeripheralManager> peripheralManager_;
    std::optional<platform::bluetooth::LocalService> broadcastService_;
    std::string broadcastValue_;

    // Bluetooth queue only.
    std::vector<std::shared_ptr<SKRPeripheral>> connectedPeripherals_;
};

} // namespace vitrane::app
