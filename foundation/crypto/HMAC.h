#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/crypto/Data.h"

namespace foundation {

// Keyed-hash message authentication codes (RFC 2104). Nothing here fails: any key length is
// accepted (a key longer than the hash's block is hashed first, as the RFC prescribes).
class HMAC {
public:
    // The hash functions; the value of each case is its algorithm code.
    enum class Algorithm { sha1 = 0, md5 = 1, sha256 = 2, sha384 = 3, sha512 = 4, sha224 = 5 };

    // Names the key of the key-first form: authenticationCode(HMAC::Key{secret}, algorithm, message).
    struct Key {
        std::span<const std::uint8_t> bytes;
    };

    // The code's length in bytes: 20, 16, 32, 48, 64 and 28.
    static std::size_t outputLength(Algorithm algorithm);

    static Data authenticationCode(
        std::span<const std::uint8_t> message, Algorithm algorithm, std::span<const std::uint8_t> key);
    static Data authenticationCode(Key key, Algorithm algorithm, std::span<const std::uint8_t> message);

    // The code of the texts' UTF-8 bytes as lower-case hexadecimal; absent when either text is
    // not valid UTF-8.
    static std::optional<std::string> hexAuthenticationCode(
        std::string_view message, Algorithm algorithm, std::string_view key);
};

} // namespace foundation
