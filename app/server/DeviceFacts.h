#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

    // The serial number is the computer's own; a computer that states none (a virtual machine,
    // a container) has the one its deployment gives it (deploymentSerialNumber).
    static DeviceFacts system();
};

// The serial number the device's records and their headers name: the system facts' (above), or
// TamselKit's text for none ("UNKNOWN") when neither the computer nor its deployment gives one.
// Read when asked, from any thread.
std::string recordedSerialNumber();

// The serial number a deployment gives a computer that states none: the first line of
// "serial-number" in the deployment folder, 1 to 64 letters, digits, ".", "_" or "-". Nothing
// when the file is missing, is no regular file, is over 4 KiB or its first line is no such text.
std::optional<std::string> deploymentSerialNumber(const std::filesystem::path& deploymentFolder);
// The serial number such a file's text names (its first line, as above).
std::optional<std::string> serialNumberOfText(std::string_view text);

} // namespace vitrane::app
