#pragma once

#include <optional>
#include <string>

#include "testsupport/DBusStandIn.h"

namespace testsupport {

// A NetworkManager on the test's session bus with a wired device and, when
// given, a Wi-Fi device after it.
class NetworkManagerStandIn {
public:
    struct Wifi {
        std::string hardwareAddress;
        std::optional<std::string> networkName; // bytes of the SSID; nothing: not joined
    };

    explicit NetworkManagerStandIn(std::optional<Wifi> wifi);
    // Whether it owns NetworkManager's name on the bus.
    bool ok() const { return ok_; }
    DBusStandIn& service() { return service_; }

private:
    DBusStandIn service_;
    bool ok_ = false;
};

} // namespace testsupport
