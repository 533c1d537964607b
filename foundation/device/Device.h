#pragma once

#include <string>
#include <string_view>

namespace foundation {

// Facts about the computer, read from the system each time they are asked.
// None fails: a missing answer is the empty text. Callable from any thread.
struct Device {
    // The host's display name (the pretty host name when set, else the host name).
    static std::string name();
    // The operating system's version as "major.minor.patch", e.g. "12.11.0":
    // the fullest version the system states (os-release, and on Debian
    // /etc/debian_version, which carries the point release os-release leaves out).
    static std::string operatingSystemVersion();
    // The same, read from the system files under `root` instead of "/".
    static std::string operatingSystemVersion(const std::string& root);
    // The network name of the Wi-Fi interface, from NetworkManager on the
    // system bus; empty without Wi-Fi, without a network or without NetworkManager.
    // Asked of the NetworkManager on the bus at `busAddress` instead when one is given.
    static std::string wifiNetworkName(const std::string& busAddress = {});
    // The hardware address of that Wi-Fi interface as NetworkManager gives it
    // ("AA:BB:CC:DD:EE:FF"); empty without a Wi-Fi interface or without NetworkManager.
    static std::string wifiHardwareAddress(const std::string& busAddress = {});
    // Up to three leading numbers of a version text, missing ones as 0:
    // "12" -> "12.0.0", "6.1.0-18-amd64" -> "6.1.0".
    static std::string formatVersion(std::string_view version);
};

} // namespace foundation
