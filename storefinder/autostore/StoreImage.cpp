#include "storefinder/autostore/StoreImage.h"

#include <mutex>

namespace vendrel::autostore {
namespace {

struct HostSetting {
    std::mutex mutex;
    std::string host{defaultStoreImageHost};
};

HostSetting& setting()
{
    static HostSetting shared;
    return shared;
}

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

// A store number comes from the host's data: "/", "?", "#" or ".." in it must
// not change the address's path or query.
std::string pathSegment(std::string_view text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string segment;
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            segment.push_back(static_cast<char>(c));
        } else {
            segment.push_back('%');
            segment.push_back(kDigits[c >> 4]);
            segment.push_back(kDigits[c & 0x0F]);
        }
    }
    // "." and ".." are unreserved but name folders as a whole segment.
    if (segment == "." || segment == "..") {
        segment = segment == "." ? "%2E" : "%2E%2E";
    }
    return segment;
}

} // namespace

std::string storeImageHost()
{
    auto& shared = setting();
    std::lock_guard lock(shared.mutex);
    return shared.host;
}

void setStoreImageHost(std::string host)
{
    auto& shared = setting();
    std::lock_guard lock(shared.mutex);
    shared.host = std::move(host);
}

std::string storeImageURLString(std::string_view storeNumber)
{
    return "https://" + storeImageHost() + "/cmc/brastow/store/16_9/" + pathSegment(storeNumber)
        + ".png?resize=2880:1612&output-format=jpg&output-quality=85&interpolation=progressive-bicubic";
}

} // namespace vendrel::autostore
