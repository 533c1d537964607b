#include "app/server/DeviceFacts.h"

#include <tamselkit/TMKDevice.h>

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

DeviceFacts DeviceFacts::system()
{
    return DeviceFacts{
        .serialNumber = [] { return known(tamselkit::TMKDevice::serialNumber()); },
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

} // namespace vitrane::app
