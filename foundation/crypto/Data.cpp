#include "foundation/crypto/Data.h"

#include <openssl/crypto.h>

namespace foundation {

std::string hexString(std::span<const std::uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const auto byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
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
