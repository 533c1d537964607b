#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vitrane::app {

// The facts about this computer that requests carry. Each is asked when needed; nothing means
// the fact is not available. The system's come from TamselKit; tests give their own.
struct DeviceFacts {
    std::function<std::optional<std::string>()> serialNumber;
    // The model identifier with "," written as "_".
    std::function<std::optional<std::string>()> productType;
    std::function<std::optional<std::string>()> productName;
    std::function<std::optional<std::string>()> primaryIPV4Address;
    // The operating system's version text.
    std::function<std::string()> systemVersion;
    // The device type and the address of the device's own network link, when known.
    std::function<std::optional<std::string>()> deviceType{};
    std::function<std::optional<std::string>()> zudAddress{};

    static DeviceFacts system();
};

} // namespace vitrane::app
