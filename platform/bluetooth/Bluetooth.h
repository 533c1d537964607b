#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DispatchQueue;
}

namespace platform::bluetooth {

// Bluetooth Low Energy in the two roles, as small ports: the central (scan,
// connect, read one characteristic) and the peripheral (publish one readable
// characteristic, answer reads). Identifiers and UUIDs are texts; UUIDs are
// reported in upper case. Bytes travel in std::string. Every delegate call
// comes on the queue given when the port was made.

enum class ManagerState { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };
enum class PeripheralState { disconnected, connecting, connected, disconnecting };

class CentralDelegate {
public:
    virtual ~CentralDelegate() = default;
    virtual void centralDidUpdateState(ManagerState state) = 0;
    // An advertisement (with duplicates: each one) of a peripheral and its signal strength in dBm.
    virtual void centralDidDiscoverPeripheral(const std::string& peripheral, int rssi) = 0;
    virtual void centralDidConnectPeripheral(const std::string& peripheral) = 0;
    virtual void centralDidFailToConnectPeripheral(const std::string& peripheral) = 0;
    virtual void centralDidDisconnectPeripheral(const std::string& peripheral) = 0;
    virtual void peripheralDidDiscoverServices(
        const std::string& peripheral, const std::vector<std::string>& services, bool failed)
        = 0;
    virtual void peripheralDidDiscoverCharacteristics(const std::string& peripheral, const std::string& service,
        const std::vector<std::string>& characteristics, bool failed)
        = 0;
    // The value read, or nothing when the read failed.
    virtual void peripheralDidUpdateValue(
        const std::string& peripheral, const std::string& characteristic, const std::optional<std::string>& value)
        = 0;
};

class Central {
public:
    virtual ~Central() = default;
    virtual ManagerState state() const = 0;
    virtual void scanForPeripherals(bool allowDuplicates) = 0;
    virtual void stopScan() = 0;
    virtual PeripheralState peripheralState(const std::string& peripheral) const = 0;
    virtual void connect(const std::string& peripheral) = 0;
    virtual void cancelConnection(const std::string& peripheral) = 0;
    virtual void discoverServices(const std::string& peripheral, const std::vector<std::string>& services) = 0;
    virtual void discoverCharacteristics(
        const std::string& peripheral, const std::string& service, const std::vector<std::string>& characteristics)
        = 0;
    virtual void readValue(const std::string& peripheral, const std::string& service, const std::string& characteristic)
        = 0;
};

// ATT results of a read answer.
enum class AttResult : std::uint8_t { success = 0, invalidOffset = 7, unlikelyError = 14 };

struct ReadRequest {
    std::uint64_t id = 0;
    std::string characteristic;
    std::size_t offset = 0;
};

// One primary service holding one readable characteristic with a fixed value.
struct LocalService {
    std::string service;
    std::string characteristic;
    std::string value;
};

class PeripheralManagerDelegate {
public:
    virtual ~PeripheralManagerDelegate() = default;
    virtual void peripheralManagerDidUpdateState(ManagerState state) = 0;
    virtual void peripheralManagerDidAddService(const std::string& service, bool failed) = 0;
    virtual void peripheralManagerDidStartAdvertising(bool failed) = 0;
    // Every read must be answered with respond(), once.
    virtual void peripheralManagerDidReceiveRead(const ReadRequest& request) = 0;
};

class PeripheralManager {
public:
    virtual ~PeripheralManager() = default;
    virtual ManagerState state() const = 0;
    virtual bool isAdvertising() const = 0;
    virtual void addService(const LocalService& service) = 0;
    virtual void removeService(const std::string& service) = 0;
    // Advertises the service UUIDs only (no name, no maker data).
    virtual void startAdvertising(const std::vector<std::string>& services) = 0;
    virtual void stopAdvertising() = 0;
    virtual void respond(std::uint64_t request, AttResult result, const std::string& value) = 0;
};

// BlueZ over D-Bus (`busAddress` empty: the system bus). Without BlueZ or an
// adapter the state is unsupported; a switched-off adapter reads powered off.
std::unique_ptr<Central> makeBlueZCentral(
    std::weak_ptr<CentralDelegate> delegate, const DispatchQueue& queue, std::string busAddress = {});
std::unique_ptr<PeripheralManager> makeBlueZPeripheralManager(
    std::weak_ptr<PeripheralManagerDelegate> delegate, const DispatchQueue& queue, std::string busAddress = {});

} // namespace platform::bluetooth
