#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"

namespace vitrane::core {

// One country as the server's country list delivers it.
struct ServerCountry {
    std::string countryName;
    std::string countryCode2L;
    std::string countryCode3L;
    std::optional<std::vector<std::string>> supportedLocales;

    bool operator==(const ServerCountry&) const = default;

    // Names and codes required; "supportedLocales" optional, written only when present.
    static const foundation::coding::RecordCoding<ServerCountry>& coding();
};

} // namespace vitrane::core
