#include "app/server/DeviceFacts.h"

#include <tamselkit/TMKDevice.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "foundation/core/ResourceFolders.h"
#include "foundation/device/Device.h"

namespace vitrane::app {

namespace {

// TamselKit answers "UNKNOWN" or "" for what it cannot read.
std::optional<std::string> known(std::string text)
{
    if (text.empty() || text == "UNKNOWN")
        return std::nullopt;
    return text;
}

} // namespace

std::optional<std::string> serialNumberOfText(std::string_view text)
{
    auto line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    const bool allowed = std::all_of(line.begin(), line.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_'
            || c == '-';
    });
    if (line.empty() || line.size() > 64 || !allowed)
        return std::nullopt;
    return std::string(line);
}

std::optional<std::string> deploymentSerialNumber(const std::filesystem::path& deploymentFolder)
{
    constexpr std::uintmax_t largest = 4096;
    const auto file = deploymentFolder / "serial-number";
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) > largest || error)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string text(largest + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > largest)
        return std::nullopt;
    return serialNumberOfText(text);
}

DeviceFacts DeviceFacts::system()
{
    return DeviceFacts{
        .serialNumber =
            [] {
                if (auto own = known(tamselkit::TMKDevice::serialNumber()))
                    return own;
                return deploymentSerialNumber(foundation::deploymentFolder());
            },
        // Never absent: "UNKNOWN" is the model identifier of a computer that states none.
        .productType = []() -> std::optional<std::string> { return tamselkit::TMKDevice::productType(); },
        .productName = []() -> std::optional<std::string> {
            auto name = tamselkit::TMKDevice::productName();
            if (name.empty())
                return std::nullopt;
            return name;
        },
        .primaryIPV4Address = [] { return tamselkit::TMKDevice::primaryIPV4Address(); },
        .systemVersion = [] { return foundation::Device::operatingSystemVersion(); },
        .deviceType = [] { return known(tamselkit::TMKDevice::deviceType()); },
        .zudAddress = [] { return known(tamselkit::TMKDevice::zudAddress()); },
    };
}

std::string recordedSerialNumber()
{
    if (auto serial = DeviceFacts::system().serialNumber())
        return std::move(*serial);
    return tamselkit::TMKDevice::serialNumber();
}

} // namespace vitrane::app
