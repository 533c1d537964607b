#pragma once

#include <optional>
#include <string>

namespace platform {

// The default Wi-Fi interface as NetworkManager describes it: the first
// device of Wi-Fi type it lists.
struct WifiInterface {
    std::string hardwareAddress; // as NetworkManager gives it, e.g. "AA:BB:CC:DD:EE:FF"; may be empty
    std::string networkName; // the joined network; empty when none or not text
};

// Asks NetworkManager on the bus at `busAddress` (the system bus when empty)
// over a private connection; nothing when there is no bus, no NetworkManager
// or no Wi-Fi device. Calls time out after two seconds. Callable from any thread.
std::optional<WifiInterface> defaultWifiInterface(const std::string& busAddress = {});

} // namespace platform
