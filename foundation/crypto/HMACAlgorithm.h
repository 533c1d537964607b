#pragma once

#include "foundation/crypto/HMAC.h"
#include "foundation/crypto/JWA.h"

namespace foundation {

// HMAC with SHA-2 under the token names "HS256", "HS384" and "HS512".
class HMACAlgorithm final : public SignVerifyAlgorithm {
public:
    enum class Hash { sha256, sha384, sha512 };

    HMACAlgorithm(Data key, Hash hash)
        : key_(std::move(key))
        , hash_(hash)
    {
    }

    const Data& key() const { return key_; }
    Hash hash() const { return hash_; }
    static HMAC::Algorithm hmacAlgorithm(Hash hash);

    std::string name() const override;
    Data sign(std::span<const std::uint8_t> message) const override;
    bool verify(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature) const override
    {
        return verifyBySigning(*this, message, signature);
    }

private:
    Data key_;
    Hash hash_;
};

} // namespace foundation
