#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Bytes: keys, digests, signatures, DER.
using Data = std::vector<std::uint8_t>;

// The bytes of a text, as they are.
inline std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline Data dataOf(std::string_view text)
{
    const auto bytes = bytesOf(text);
    return Data(bytes.begin(), bytes.end());
}

enum class LetterCase { lower, upper };
// Every byte as two hexadecimal digits (lower case unless asked), without separators; empty for
// no bytes.
std::string hexString(std::span<const std::uint8_t> bytes, LetterCase letters = LetterCase::lower);

// Equal length and equal bytes. The time taken depends on the length only, never on where
// the bytes differ, so a signature check tells an attacker nothing about how close a guess was.
bool constantTimeEquals(std::span<const std::uint8_t> lhs, std::span<const std::uint8_t> rhs);

} // namespace foundation
