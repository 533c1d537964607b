#include "app/planogram/SKRBluetoothCommunicator.h"

#include <algorithm>

namespace vitrane::app {

using platform::DispatchQueue;
using platform::bluetooth::AttResult;
using platform::bluetooth::ManagerState;
using platform::bluetooth::PeripheralState;

std::shared_ptr<SKRPeripheral> SKRPeripheral::peripheralWithIdentifier(std::string identifier)
{
    return std::make_shared<SKRPeripheral>(std::move(identifier));
}

// Receives the ports' calls and hands them to the communicator while it lives.
struct SKRBluetoothCommunicator::Bridge final : platform::bluetooth::CentralDelegate,
                                                platform::bluetooth::PeripheralManagerDelegate {
    std::weak_ptr<SKRBluetoothCommunicator> owner;

    template <typename F> void to(F&& f)
    {
        if (auto strong = owner.lock())
            f(*strong);
    }

    void centralDidUpdateState(ManagerState state) override
    {
        to([&](auto& c) { c.centralDidUpdateState(state); });
    }
    void centralDidDiscoverPeripheral(const std::string& peripheral, int rssi) override
    {
        to([&](auto& c) { c.didDiscover(peripheral, rssi); });
    }
    void centralDidConnectPeripheral(const std::string& peripheral) override
    {
        to([&](auto& c) { c.didConnect(peripheral); });
    }
    // The wrapper stays listed: the next strong advertisement connects again.
    void centralDidFailToConnectPeripheral(const std::string&) override { }
    void centralDidDisconnectPeripheral(const std::string& peripheral) override
    {
        to([&](auto& c) { c.didDisconnect(peripheral); });
    }
    void peripheralDidDiscoverServices(
        const std::string& peripheral, const std::vector<std::string>& services, bool failed) override
    {
        to([&](auto& c) { c.didDiscoverServices(peripheral, services, failed); });
    }
    void peripheralDidDiscoverCharacteristics(const std::string& peripheral, const std::string& service,
        const std::vector<std::string>& characteristics, bool failed) override
    {
        to([&](auto& c) { c.didDiscoverCharacteristics(peripheral, service, characteristics, failed); });
    }
    void peripheralDidUpdateValue(
        const std::string& peripheral, const std::string&, const std::optional<std::string>& value) override
    {
        to([&](auto& c) { c.didUpdateValue(peripheral, value); });
    }

    void peripheralManagerDidUpdateState(ManagerState state) override
    {
        to([&](auto& c) { c.peripheralManagerDidUpdateState(state); });
    }
    void peripheralManagerDidAddService(const std::string& service, bool failed) override
    {
        to([&](auto& c) { c.peripheralManagerDidAddService(service, failed); });
    }
    void peripheralManagerDidStartAdvertising(bool) override { }
    void peripheralManagerDidReceiveRead(const platform::bluetooth::ReadRequest& request) override
    {
        to([&](auto& c) { c.peripheralManagerDidReceiveRead(request); });
    }
};

std::shared_ptr<SKRBluetoothCommunicator> SKRBluetoothCommunicator::make()
{
    return make(
        [](auto delegate, const DispatchQueue& queue) {
            return platform::bluetooth::makeBlueZCentral(std::move(delegate), queue);
        },
        [](auto delegate, const DispatchQueue& queue) {
            return platform::bluetooth::makeBlueZPeripheralManager(std::move(delegate), queue);
        });
}

std::shared_ptr<SKRBluetoothCommunicator> SKRBluetoothCommunicator::make(
    CentralFactory central, PeripheralManagerFactory peripheralManager)
{
    std::shared_ptr<SKRBluetoothCommunicator> communicator(
        new SKRBluetoothCommunicator(std::move(central), std::move(peripheralManager)));
    communicator->bridge_->owner = communicator;
    return communicator;
}

SKRBluetoothCommunicator::SKRBluetoothCommunicator(CentralFactory central, PeripheralManagerFactory peripheralManager)
    : centralFactory_(std::move(central))
    , peripheralManagerFactory_(std::move(peripheralManager))
    , bridge_(std::make_shared<Bridge>())
    , queue_(DispatchQueue::serial(bluetoothQueueLabel))
{
}

SKRBluetoothCommunicator::~SKRBluetoothCommunicator()
{
    // The ports hold the bridge weakly: once it goes they call nobody.
    bridge_.reset();
}

void SKRBluetoothCommunicator::setListeningDelegate(std::weak_ptr<SKRBluetoothCommunicatorListeningDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    listeningDelegate_ = std::move(delegate);
}

std::shared_ptr<SKRBluetoothCommunicatorListeningDelegate> SKRBluetoothCommunicator::listeningDelegate() const
{
    std::lock_guard lock(mutex_);
    return listeningDelegate_.lock();
}

void SKRBluetoothCommunicator::setBroadcastingDelegate(
    std::weak_ptr<SKRBluetoothCommunicatorBroadcastingDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    broadcastingDelegate_ = std::move(delegate);
}

std::shared_ptr<SKRBluetoothCommunicatorBroadcastingDelegate> SKRBluetoothCommunicator::broadcastingDelegate() const
{
    std::lock_guard lock(mutex_);
    return broadcastingDelegate_.lock();
}

int SKRBluetoothCommunicator::minimumRSSI() const
{
    std::lock_guard lock(mutex_);
    return minimumRSSI_;
}

void SKRBluetoothCommunicator::setMinimumRSSI(int minimumRSSI)
{
    std::lock_guard lock(mutex_);
    minimumRSSI_ = minimumRSSI;
}

std::vector<std::shared_ptr<SKRPeripheral>> SKRBluetoothCommunicator::connectedPeripherals() const
{
    if (queue_.isCurrent())
        return connectedPeripherals_;
    return queue_.syncResult([this] { return connectedPeripherals_; });
}

platform::bluetooth::Central& SKRBluetoothCommunicator::centralManager()
{
    std::lock_guard lock(mutex_);
    if (!centralManager_)
        centralManager_ = centralFactory_(std::weak_ptr<Bridge>(bridge_), queue_);
    return *centralManager_;
}

void SKRBluetoothCommunicator::startListening()
{
    auto& central = centralManager();
    if (central.state() == ManagerState::poweredOn)
        central.scanForPeripherals(true);
}

void SKRBluetoothCommunicator::stopListening()
{
    auto& central = centralManager();
    if (central.state() == ManagerState::poweredOn)
        central.stopScan();
    // The list belongs to the Bluetooth queue: it is emptied there.
    if (queue_.isCurrent())
        connectedPeripherals_.clear();
    else
        queue_.sync([this] { connectedPeripherals_.clear(); });
}

std::shared_ptr<SKRPeripheral> SKRBluetoothCommunicator::peripheralWithIdentifier(const std::string& identifier) const
{
    if (queue_.isCurrent())
        return listed(identifier);
    return queue_.syncResult([&] { return listed(identifier); });
}

std::shared_ptr<SKRPeripheral> SKRBluetoothCommunicator::listed(const std::string& identifier) const
{
    for (const auto& peripheral : connectedPeripherals_) {
        if (peripheral->peripheral() == identifier)
            return peripheral;
    }
    return nullptr;
}

void SKRBluetoothCommunicator::notify(ListeningMethod method, std::shared_ptr<SKRPeripheral> peripheral)
{
    DispatchQueue::main().async([weak = weak_from_this(), method, peripheral = std::move(peripheral)] {
        auto self = weak.lock();
        auto delegate = self ? self->listeningDelegate() : nullptr;
        if (!delegate || !(delegate->implementedMethods() & method))
            return;
        switch (method) {
        case ListeningMethod::didDiscoverPeripheral:
            delegate->bluetoothCommunicatorDidDiscoverPeripheral(*self, peripheral);
            break;
        case ListeningMethod::didUpdateRSSIForPeripheral:
            delegate->bluetoothCommunicatorDidUpdateRSSIForPeripheral(*self, peripheral);
            break;
        case ListeningMethod::willBeginDataConnectionToPeripheral:
            delegate->bluetoothCommunicatorWillBeginDataConnectionToPeripheral(*self, peripheral);
            break;
        case ListeningMethod::didDisconnectPeripheral:
            delegate->bluetoothCommunicatorDidDisconnectPeripheral(*self, peripheral);
            break;
        case ListeningMethod::didReceiveData:
            break;
        }
    });
}

void SKRBluetoothCommunicator::centralDidUpdateState(ManagerState state)
{
    // Every power-on scans, also after stopListening.
    if (state == ManagerState::poweredOn)
        centralManager().scanForPeripherals(true);
}

void SKRBluetoothCommunicator::didDiscover(const std::string& identifier, int rssi)
{
    auto peripheral = listed(identifier);
    if (!peripheral) {
        peripheral = SKRPeripheral::peripheralWithIdentifier(identifier);
        connectedPeripherals_.push_back(peripheral);
        notify(ListeningMethod::didDiscoverPeripheral, peripheral);
    }
    peripheral->setRSSI(rssi);
    notify(ListeningMethod::didUpdateRSSIForPeripheral, peripheral);
    auto& central = centralManager();
    // 127 (and anything from 0 up) means the platform has no reading.
    if (rssi > minimumRSSI() && rssi < 0 && central.peripheralState(identifier) == PeripheralState::disconnected) {
        notify(ListeningMethod::willBeginDataConnectionToPeripheral, peripheral);
        central.connect(identifier);
    }
}

void SKRBluetoothCommunicator::didConnect(const std::string& peripheral)
{
    centralManager().discoverServices(peripheral, {serviceUUID});
}

void SKRBluetoothCommunicator::didDiscoverServices(
    const std::string& peripheral, const std::vector<std::string>& services, bool failed)
{
    auto& central = centralManager();
    if (failed || std::find(services.begin(), services.end(), serviceUUID) == services.end()) {
        central.cancelConnection(peripheral);
        return;
    }
    central.discoverCharacteristics(peripheral, serviceUUID, {dataCharacteristicUUID});
}

void SKRBluetoothCommunicator::didDiscoverCharacteristics(const std::string& peripheral, const std::string& service,
    const std::vector<std::string>& characteristics, bool failed)
{
    auto& central = centralManager();
    // A service without the data characteristic has nothing to read: the link is not left open.
    if (failed
        || std::find(characteristics.begin(), characteristics.end(), dataCharacteristicUUID) == characteristics.end()) {
        central.cancelConnection(peripheral);
        return;
    }
    central.readValue(peripheral, service, dataCharacteristicUUID);
}

void SKRBluetoothCommunicator::didUpdateValue(const std::string& peripheral, const std::optional<std::string>& value)
{
    if (!value) {
        centralManager().cancelConnection(peripheral);
        return;
    }
    auto delegate = listeningDelegate();
    if (!delegate || !(delegate->implementedMethods() & ListeningMethod::didReceiveData))
        return; // nobody takes the value: the link stays as it is
    DispatchQueue::main().async(
        [weak = weak_from_this(), data = *value, wrapper = listed(peripheral), identifier = peripheral] {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto delegate = self->listeningDelegate();
                delegate && (delegate->implementedMethods() & ListeningMethod::didReceiveData))
                delegate->bluetoothCommunicatorDidReceiveData(*self, data, wrapper);
            self->queue_.async([weak, identifier] {
                if (auto self = weak.lock())
                    self->centralManager().cancelConnection(identifier);
            });
        });
}

void SKRBluetoothCommunicator::didDisconnect(const std::string& identifier)
{
    auto peripheral = listed(identifier);
    notify(ListeningMethod::didDisconnectPeripheral, peripheral);
    if (peripheral)
        std::erase(connectedPeripherals_, peripheral);
}

void SKRBluetoothCommunicator::startBroadcastingData(const std::optional<std::string>& data)
{
    if (!data)
        return;
    std::shared_ptr<platform::bluetooth::PeripheralManager> manager;
    {
        std::lock_guard lock(mutex_);
        peripheralManager_.reset();
        broadcastService_ = platform::bluetooth::LocalService{serviceUUID, dataCharacteristicUUID, *data};
        broadcastValue_ = *data;
    }
    // A new queue of the same label for each peripheral manager.
    manager = peripheralManagerFactory_(std::weak_ptr<Bridge>(bridge_), DispatchQueue::serial(bluetoothQueueLabel));
    {
        std::lock_guard lock(mutex_);
        peripheralManager_ = manager;
    }
    if (manager->isAdvertising())
        stopBroadcastingData();
}

void SKRBluetoothCommunicator::stopBroadcastingData()
{
    std::shared_ptr<platform::bluetooth::PeripheralManager> manager;
    {
        std::lock_guard lock(mutex_);
        manager = peripheralManager_;
        broadcastService_.reset();
    }
    if (!manager)
        return;
    manager->stopAdvertising();
    manager->removeService(serviceUUID);
}

bool SKRBluetoothCommunicator::isBroadcasting() const
{
    std::lock_guard lock(mutex_);
    return peripheralManager_ && peripheralManager_->isAdvertising();
}

void SKRBluetoothCommunicator::peripheralManagerDidUpdateState(ManagerState state)
{
    std::shared_ptr<platform::bluetooth::PeripheralManager> manager;
    std::optional<platform::bluetooth::LocalService> service;
    {
        std::lock_guard lock(mutex_);
        manager = peripheralManager_;
        service = broadcastService_;
    }
    if (state == ManagerState::poweredOn && manager && service)
        manager->addService(*service);
}

void SKRBluetoothCommunicator::peripheralManagerDidAddService(const std::string& service, bool failed)
{
    std::shared_ptr<platform::bluetooth::PeripheralManager> manager;
    {
        std::lock_guard lock(mutex_);
        manager = peripheralManager_;
    }
    if (!failed && !service.empty() && manager)
        manager->startAdvertising({service});
}

void SKRBluetoothCommunicator::peripheralManagerDidReceiveRead(const platform::bluetooth::ReadRequest& request)
{
    std::shared_ptr<platform::bluetooth::PeripheralManager> manager;
    std::string value;
    {
        std::lock_guard lock(mutex_);
        manager = peripheralManager_;
        value = broadcastValue_;
    }
    // Only the broadcast characteristic is answered.
    if (!manager || request.characteristic != dataCharacteristicUUID)
        return;
    if (request.offset > value.size()) {
        manager->respond(request.id, AttResult::invalidOffset, {});
        notifyBroadcasting(SKRBluetoothCommunicatorBroadcastingDelegate::didFinishSendingData);
        return;
    }
    manager->respond(request.id, AttResult::success, value.substr(request.offset));
    if (request.offset == 0)
        notifyBroadcasting(SKRBluetoothCommunicatorBroadcastingDelegate::didBeginSendingData);
}

void SKRBluetoothCommunicator::notifyBroadcasting(SKRBluetoothCommunicatorBroadcastingDelegate::Method method)
{
    DispatchQueue::main().async([weak = weak_from_this(), method] {
        auto self = weak.lock();
        auto delegate = self ? self->broadcastingDelegate() : nullptr;
        if (!delegate || !(delegate->implementedMethods() & method))
            return;
        if (method == SKRBluetoothCommunicatorBroadcastingDelegate::didBeginSendingData)
            delegate->didBeginSendingDataFromBluetoothCommunicator(*self);
        else
            delegate->didFinishSendingDataFromBluetoothCommunicator(*self);
    });
}

} // namespace vitrane::app
