#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace vitrane::app {

// The communicator's record of one peripheral seen while listening.
class SKRPeripheral {
public:
    // A new wrapper of the platform peripheral with this identifier.
    static std::shared_ptr<SKRPeripheral> peripheralWithIdentifier(std::string identifier);

    explicit SKRPeripheral(std::string identifier)
        : identifier_(std::move(identifier))
    {
    }

    // The platform peripheral's identifier.
    const std::string& peripheral() const { return identifier_; }
    // The last advertised signal strength in dBm (written on the Bluetooth queue, read anywhere).
    int RSSI() const { return rssi_.load(); }
    void setRSSI(int rssi) { rssi_.store(rssi); }
    // Declared for the wrapper's users; nothing sets it.
    double timeConnected() const { return 0; }

    // Equal when both wrap the same peripheral; signal strength does not count.
    bool isEqual(const SKRPeripheral& other) const { return identifier_ == other.identifier_; }

private:
    std::string identifier_;
    std::atomic<int> rssi_{0};
};

} // namespace vitrane::app
