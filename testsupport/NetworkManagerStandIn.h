#pragma once

#include <optional>
#include <string>

#include "testsupport/DBusStandIn.h"

namespace testsupport {

// A NetworkManager with a wired device and, when given, a Wi-Fi device after it, on the bus at
// `busAddress` (the test's session bus when empty). Suites running side by side share the session
// bus, where only one of them can own the name at a time: a test that needs it for certain starts
// a PrivateBus of its own.
class NetworkManagerStandIn {
public:
    struct Wifi {
        std::string hardwareAddress;
        std::optional<std::string> networkName; // bytes of the SSID; nothing: not joined
    };

    explicit NetworkManagerStandIn(std::optional<Wifi> wifi, const std::string& busAddress = {});
    // Whether it owns NetworkManager's name on the bus.
    bool ok() const { return ok_; }
    DBusStandIn& service() { return service_; }

private:
    DBusStandIn service_;
    bool ok_ = false;
};

} // namespace testsupport
