#include "tamselkit/TMKDevice.h"

#include <netinet/in.h>

#include "frameworks/tamselkit/device/DeviceFacts.h"
#include "platform/support/NoDestructor.h"

namespace tamselkit {

struct TMKDevice::Cache : detail::DeviceFacts { };

TMKDevice::TMKDevice()
    : cache_(std::make_unique<Cache>())
{
}

TMKDevice::~TMKDevice() = default;

TMKDevice& TMKDevice::sharedManager()
{
    // Never destroyed: threads may still ask while the process ends.
    static platform::NoDestructor<TMKDevice> shared;
    return *shared;
}

std::string TMKDevice::serialNumber()
{
    return sharedManager().cache_->serialNumber();
}

std::string TMKDevice::productType()
{
    return sharedManager().cache_->productType();
}

std::string TMKDevice::productName()
{
    return sharedManager().cache_->productName();
}

std::string TMKDevice::deviceType()
{
    return sharedManager().cache_->deviceType();
}

std::string TMKDevice::zudAddress()
{
    return sharedManager().cache_->zudAddress();
}

std::string TMKDevice::wifiSSID()
{
    return sharedManager().cache_->wifiSSID();
}

std::int32_t TMKDevice::wifiRSSI()
{
    return 0;
}

std::vector<std::string> TMKDevice::localIPAddressesWithInterface(std::int32_t family)
{
    return sharedManager().cache_->localIPAddresses(family);
}

std::optional<std::string> TMKDevice::primaryIPV4Address()
{
    return sharedManager().cache_->primaryAddress(AF_INET);
}

std::optional<std::string> TMKDevice::primaryIPV6Address()
{
    // AF_INET6 is 10 on Linux.
    return sharedManager().cache_->primaryAddress(AF_INET6);
}

} // namespace tamselkit
