#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/crypto/Algorithm.h"
#include "foundation/jwt/ClaimSet.h"

namespace foundation {

// Reads and checks tokens in the compact form. Failures are InvalidToken, or the coder's
// CodingError when a segment is base64url but not the expected JSON.
class JWTDecoder {
public:
    // With `verify`, the claims are validated first (ClaimSet::validate), then the header's
    // "alg" must name one of the algorithms and its signature must match with that one.
    // Without, the payload is returned unchecked.
    static Result<ClaimSet, AnyError> decode(std::string_view token, const std::vector<Algorithm>& algorithms,
        bool verify = true, const std::optional<std::string>& audience = std::nullopt,
        const std::optional<std::string>& issuer = std::nullopt, double leeway = 0);
    static Result<ClaimSet, AnyError> decode(std::string_view token, const Algorithm& algorithm, bool verify = true,
        const std::optional<std::string>& audience = std::nullopt,
        const std::optional<std::string>& issuer = std::nullopt, double leeway = 0);
};

} // namespace foundation
