#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <boost/json/fwd.hpp>

#include "foundation/crypto/Algorithm.h"
#include "foundation/jwt/ClaimSet.h"
#include "foundation/jwt/ClaimSetBuilder.h"

namespace foundation {

// Makes signed tokens in the compact form header.payload.signature (each base64url).
class JWTEncoder {
public:
    using Headers = std::map<std::string, std::string>;

    // The header holds the given entries, "typ" ("JWT" unless given) and "alg" (always the
    // algorithm's name). Claims that JSON cannot hold (a non-finite number) give the empty text.
    static std::string encode(
        const ClaimSet& claims, const Algorithm& algorithm, const std::optional<Headers>& headers = std::nullopt);
    static std::string encode(const boost::json::object& claims, const Algorithm& algorithm,
        const std::optional<Headers>& headers = std::nullopt);
    // Claims collected by `build` from an empty builder, no further header entries.
    static std::string encode(const Algorithm& algorithm, const std::function<void(ClaimSetBuilder&)>& build);
};

} // namespace foundation
