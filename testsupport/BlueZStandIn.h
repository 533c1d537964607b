#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "testsupport/DBusStandIn.h"

namespace vitrane::core::testing {

// BlueZ on the test's private bus: one adapter that can be switched off and on, and one
// tablet offering the beam service with a value read 8 bytes at a time (long reads at
// offsets). The test plays the radio: it sends the tablet's advertisements.
class BlueZStandIn {
public:
    static constexpr const char* adapterPath = "/org/bluez/hci0";
    static constexpr const char* tabletPath = "/org/bluez/hci0/dev_C0_FF_EE_00_00_01";

    BlueZStandIn(const std::string& busAddress, bool powered, std::string value);
    bool ok() const { return ok_; }

    void setPowered(bool powered);
    // One advertisement of the tablet at this signal strength.
    void advertise(int rssi);

    struct Record {
        std::vector<std::string> calls; // method names in order
        std::vector<int> readOffsets;
        bool lowEnergyFilter = false;
        bool duplicates = false;
        std::string application; // registered GATT application path
        std::string advertisement; // registered advertisement path
    };
    Record record() const;
    int count(const std::string& call) const;

private:
    // What each of the stand-in's interfaces answers.
    void answerObjectManager();
    void answerAdapter();
    void answerDevice();
    void answerCharacteristic();
    void answerManagers();
    void changed(const char* path, const char* interface, const char* name, GVariant* value);
    void note(const std::string& call);

    std::string value_;
    mutable std::mutex mutex_;
    Record record_;
    bool powered_ = false;
    bool ok_ = false;
    // Last, so that it goes first: its thread runs the methods, which use the state above, and it
    // ends that thread before the state goes.
    testsupport::DBusStandIn service_;
};

} // namespace vitrane::core::testing
