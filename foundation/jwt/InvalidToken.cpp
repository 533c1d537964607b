#include "foundation/jwt/InvalidToken.h"

namespace foundation {

std::string InvalidToken::description() const
{
    switch (kind_) {
    case Kind::decodeError:
        return "Decode Error: " + message_;
    case Kind::invalidAlgorithm:
        return "Unsupported algorithm or incorrect key";
    case Kind::expiredSignature:
        return "Expired Signature";
    case Kind::immatureSignature:
        return "The token is not yet valid (not before claim)";
    case Kind::invalidIssuedAt:
        return "Issued at claim (iat) is in the future";
    case Kind::invalidAudience:
        return "Invalid Audience";
    case Kind::invalidIssuer:
        return "Invalid Issuer";
    }
    return "Invalid token";
}

} // namespace foundation
