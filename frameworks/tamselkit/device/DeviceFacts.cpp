#include "frameworks/tamselkit/device/DeviceFacts.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/system/WifiInterface.h"

namespace tamselkit::detail {
namespace {

constexpr const char* kUnknown = "UNKNOWN";

socklen_t addressSize(const sockaddr_storage& address)
{
    switch (address.ss_family) {
    case AF_INET:
        return sizeof(sockaddr_in);
    case AF_INET6:
        return sizeof(sockaddr_in6);
    default:
        return sizeof(sockaddr_storage);
    }
}

} // namespace

std::optional<std::vector<InterfaceAddress>> DeviceEnvironment::systemAddresses()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return std::nullopt;
    }
    std::vector<InterfaceAddress> result;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        InterfaceAddress item;
        item.flags = entry->ifa_flags;
        if (entry->ifa_addr) {
            sockaddr_storage storage{};
            const sa_family_t family = entry->ifa_addr->sa_family;
            // The entry's own size by family: the list does not say how long an address is.
            const std::size_t size = family == AF_INET ? sizeof(sockaddr_in)
                : family == AF_INET6                   ? sizeof(sockaddr_in6)
                                                       : sizeof(sockaddr);
            std::memcpy(&storage, entry->ifa_addr, size);
            item.address = storage;
        }
        result.push_back(item);
    }
    ::freeifaddrs(list);
    return result;
}

DeviceFacts::DeviceFacts(DeviceEnvironment environment)
    : environment_(std::move(environment))
{
}

std::string DeviceFacts::readFact(const char* name) const
{
    // Root-only on most machines (the serial): unreadable is unknown.
    std::ifstream file(environment_.root / "sys/class/dmi/id" / name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return !file.bad() && !text.empty() ? text : kUnknown;
}

const std::string& DeviceFacts::serialNumber()
{
    return cached(serialNumber_, [this] { return readFact("product_serial"); });
}

const std::string& DeviceFacts::productType()
{
    return cached(productType_, [this] {
        std::string model = readFact("product_name");
        std::replace(model.begin(), model.end(), ',', '_');
        return model;
    });
}

const std::string& DeviceFacts::productName()
{
    return cached(productName_, [this] { return productType(); });
}

const std::string& DeviceFacts::deviceType()
{
    return cached(deviceType_, [] { return std::string("Orvek"); });
}

const std::string& DeviceFacts::zudAddress()
{
    return cached(zudAddress_, [this] {
        auto wifi = platform::defaultWifiInterface(environment_.busAddress);
        return wifi && !wifi->hardwareAddress.empty() ? wifi->hardwareAddress : std::string(kUnknown);
    });
}

std::string DeviceFacts::wifiSSID() const
{
    auto wifi = platform::defaultWifiInterface(environment_.busAddress);
    return wifi ? wifi->networkName : "";
}

std::vector<std::string> DeviceFacts::localIPAddresses(int family) const
{
    std::vector<std::string> result;
    auto entries = environment_.addresses ? environment_.addresses() : std::nullopt;
    if (!entries) {
        return result;
    }
    // Up and running, not loopback.
    constexpr unsigned kMask = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
    constexpr unsigned kWanted = IFF_UP | IFF_RUNNING;
    for (const auto& entry : *entries) {
        if ((entry.flags & kMask) != kWanted || !entry.address || entry.address->ss_family != family) {
            continue;
        }
        char host[NI_MAXHOST] = {};
        if (::getnameinfo(reinterpret_cast<const sockaddr*>(&*entry.address), addressSize(*entry.address), host,
                sizeof host, nullptr, 0, NI_NUMERICHOST)
            != 0) {
            host[0] = '\0';
        }
        result.emplace_back(host);
    }
    return result;
}

std::optional<std::string> DeviceFacts::primaryAddress(int family) const
{
    auto addresses = localIPAddresses(family);
    return addresses.empty() ? std::nullopt : std::optional<std::string>(addresses.front());
}

} // namespace tamselkit::detail
