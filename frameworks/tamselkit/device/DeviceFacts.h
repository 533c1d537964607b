#pragma once

#include <sys/socket.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tamselkit::detail {

// One entry of the system's interface address list.
struct InterfaceAddress {
    unsigned flags = 0; // IFF_UP, IFF_LOOPBACK, IFF_RUNNING, ...
    std::optional<sockaddr_storage> address;
};

// Where the facts come from. The defaults are the machine itself; tests point
// them at a folder of their own, a private bus and scripted address lists.
struct DeviceEnvironment {
    std::filesystem::path root = "/"; // holds sys/class/dmi/id/
    std::string busAddress; // NetworkManager's bus; the system bus when empty
    // The interface address list; nothing when the system cannot give it.
    std::function<std::optional<std::vector<InterfaceAddress>>()> addresses = systemAddresses;

    static std::optional<std::vector<InterfaceAddress>> systemAddresses();
};

// The device facts and their cache: each cached fact is computed once
// (concurrent first calls wait for the one computing it) and kept, fallbacks included.
class DeviceFacts {
public:
    explicit DeviceFacts(DeviceEnvironment environment = {});

    const std::string& serialNumber();
    const std::string& productType();
    // Fills its own slot through productType() (and so that slot too).
    const std::string& productName();
    const std::string& deviceType();
    const std::string& zudAddress();
    std::string wifiSSID() const;
    std::vector<std::string> localIPAddresses(int family) const;
    // The first of them, or nothing.
    std::optional<std::string> primaryAddress(int family) const;

private:
    struct Slot {
        std::once_flag once;
        std::string value;
    };
    template <typename Compute> const std::string& cached(Slot& slot, Compute compute)
    {
        std::call_once(slot.once, [&] { slot.value = compute(); });
        return slot.value;
    }
    std::string readFact(const char* name) const;

    DeviceEnvironment environment_;
    Slot serialNumber_;
    Slot zudAddress_;
    Slot productName_;
    Slot productType_;
    Slot deviceType_;
};

} // namespace tamselkit::detail
