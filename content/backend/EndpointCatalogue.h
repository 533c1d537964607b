#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/fwd.hpp>

#include "content/backend/Endpoint.h"

// The back end's endpoints as this program calls them. Every text a caller gives that becomes
// part of a path is percent-encoded as one path segment, so it can never change the path.

namespace vitrane::core {

// A text as one percent-encoded path segment: only letters, digits and "-._~" stay as they are,
// and a segment of dots alone is escaped.
std::string percentEncodedPathSegment(std::string_view text);

struct Endpoint::Device {
    static Endpoint compareQRCode(const std::string& locale, const std::string& partNumber, const std::string& pmid,
        const std::string& storeNumber);
    static Endpoint comparePoll(const std::string& uuid);
    static Endpoint inventorySelfCheck(const std::vector<std::string>& partNumbers, const std::string& locale,
        const std::string& storeNumber, bool storeSelfCheckoutStatus, bool inventoryStatus, const std::string& urlType);
    // The store-number header is the map's "storeNumber" when that is a text, else "".
    static Endpoint urlGenerator(const boost::json::object& parameters);
};

struct Endpoint::Stores {
    enum class Case { fetchCountries, fetchStores };
    static Endpoint fetchCountries();
    static Endpoint fetchStores();
};

struct Endpoint::Logs {
    static Endpoint uploadSystemLogs(
        const std::filesystem::path& archive, const std::string& storeNumber, const std::string& serialNumber);
};

} // namespace vitrane::core
