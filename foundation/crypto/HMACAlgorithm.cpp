#include "foundation/crypto/HMACAlgorithm.h"

namespace foundation {

HMAC::Algorithm HMACAlgorithm::hmacAlgorithm(Hash hash)
{
    switch (hash) {
    case Hash::sha256:
        return HMAC::Algorithm::sha256;
    case Hash::sha384:
        return HMAC::Algorithm::sha384;
    case Hash::sha512:
        return HMAC::Algorithm::sha512;
    }
    return HMAC::Algorithm::sha256;
}

std::string HMACAlgorithm::name() const
{
    switch (hash_) {
    case Hash::sha256:
        return "HS256";
    case Hash::sha384:
        return "HS384";
    case Hash::sha512:
        return "HS512";
    }
    return "HS256";
}

Data HMACAlgorithm::sign(std::span<const std::uint8_t> message) const
{
    return HMAC::authenticationCode(message, hmacAlgorithm(hash_), key_);
}

} // namespace foundation
