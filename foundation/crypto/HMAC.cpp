#include "foundation/crypto/HMAC.h"

#include <climits>
#include <cstdlib>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "foundation/keychain/Keychain.h"

namespace foundation {

namespace {
const EVP_MD* digest(HMAC::Algorithm algorithm)
{
    switch (algorithm) {
    case HMAC::Algorithm::sha1:
        return EVP_sha1();
    case HMAC::Algorithm::md5:
        return EVP_md5();
    case HMAC::Algorithm::sha256:
        return EVP_sha256();
    case HMAC::Algorithm::sha384:
        return EVP_sha384();
    case HMAC::Algorithm::sha512:
        return EVP_sha512();
    case HMAC::Algorithm::sha224:
        return EVP_sha224();
    }
    return EVP_sha256();
}
} // namespace

std::size_t HMAC::outputLength(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::sha1:
        return 20;
    case Algorithm::md5:
        return 16;
    case Algorithm::sha256:
        return 32;
    case Algorithm::sha384:
        return 48;
    case Algorithm::sha512:
        return 64;
    case Algorithm::sha224:
        return 28;
    }
    return 0;
}

Data HMAC::authenticationCode(
    std::span<const std::uint8_t> message, Algorithm algorithm, std::span<const std::uint8_t> key)
{
    const EVP_MD* md = digest(algorithm);
    // The library takes the key length as an int; a longer key is replaced by its digest,
    // which is what the HMAC construction does with any key longer than a block.
    Data hashedKey;
    if (key.size() > static_cast<std::size_t>(INT_MAX)) {
        hashedKey.resize(EVP_MD_get_size(md));
        unsigned int length = 0;
        if (EVP_Digest(key.data(), key.size(), hashedKey.data(), &length, md, nullptr) != 1)
            std::abort();
        key = hashedKey;
    }
    // Null pointers are refused by some library versions even with length 0.
    static const std::uint8_t none = 0;
    Data code(outputLength(algorithm));
    unsigned int length = 0;
    if (!::HMAC(md, key.empty() ? &none : key.data(), static_cast<int>(key.size()),
            message.empty() ? &none : message.data(), message.size(), code.data(), &length)
        || length != code.size()) {
        // Only a crypto library without these hashes gets here; an empty or partial code
        // would be taken for a signature, so stop.
        std::abort();
    }
    return code;
}

Data HMAC::authenticationCode(Key key, Algorithm algorithm, std::span<const std::uint8_t> message)
{
    return authenticationCode(message, algorithm, key.bytes);
}

std::optional<std::string> HMAC::hexAuthenticationCode(
    std::string_view message, Algorithm algorithm, std::string_view key)
{
    if (!isValidUtf8(message) || !isValidUtf8(key))
        return std::nullopt;
    return hexString(authenticationCode(bytesOf(message), algorithm, bytesOf(key)));
}

} // namespace foundation
