#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tamselkit/Export.h"

namespace tamselkit {

// What the program must know about the machine it runs on. Every operation is
// a class operation; the shared instance caches the facts that cannot change
// while the process runs (each looked up once, fallbacks included). No
// operation fails: what cannot be read gives "UNKNOWN", "" or nothing.
// Callable from any thread.
class TAMSELKIT_EXPORT TMKDevice {
public:
    // Made once, on first use, and kept for the life of the process.
    static TMKDevice& sharedManager();

    // The machine's serial number (firmware tables); "UNKNOWN" when unreadable.
    static std::string serialNumber();
    // The model identifier with every "," replaced by "_"; "UNKNOWN" when unreadable.
    static std::string productType();
    // The same text as productType().
    static std::string productName();
    // Always "Orvek".
    static std::string deviceType();
    // The hardware address of the default Wi-Fi interface; "UNKNOWN" without one.
    static std::string zudAddress();
    // The network the default Wi-Fi interface has joined; "" when none. Asked anew each call.
    static std::string wifiSSID();
    // Always 0: no signal strength is read.
    static std::int32_t wifiRSSI();
    // The first address of localIPAddressesWithInterface() for the family (AF_INET, AF_INET6).
    static std::optional<std::string> primaryIPV4Address();
    static std::optional<std::string> primaryIPV6Address();
    // The numeric addresses of the family of the interfaces that are up and
    // running and not loopback, in the system's order; a conversion that fails
    // gives "". Asked anew each call.
    static std::vector<std::string> localIPAddressesWithInterface(std::int32_t family);

    TMKDevice();
    ~TMKDevice();
    TMKDevice(const TMKDevice&) = delete;
    TMKDevice& operator=(const TMKDevice&) = delete;

private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

} // namespace tamselkit
