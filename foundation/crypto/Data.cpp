#include "foundation/crypto/Data.h"

#include <openssl/crypto.h>

namespace foundation {

std::string hexString(std::span<const std::uint8_t> bytes, LetterCase letters)
{
    const char* digits = letters == LetterCase::upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text(bytes.size() * 2, '\0');
    char* out = text.data();
    for (const auto byte : bytes) {
        *out++ = digits[byte >> 4];
        *out++ = digits[byte & 0x0F];
    }
    return text;
}

bool constantTimeEquals(std::span<const std::uint8_t> lhs, std::span<const std::uint8_t> rhs)
{
    if (lhs.size() != rhs.size())
        return false;
    return lhs.empty() || CRYPTO_memcmp(lhs.data(), rhs.data(), lhs.size()) == 0;
}

} // namespace foundation
