#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel {

// Two upper-case hexadecimal digits per byte, no separators, no prefix.
std::string hexString(std::span<const std::uint8_t> bytes);

// Hexadecimal text to bytes. A leading "0x" (lower-case x) is skipped; both
// cases of digits are taken; any other character gives an empty result (never
// a partial one). Digits pair up high half first; an odd last digit becomes a
// byte of its own value ("ABC" gives AB 0C).
std::vector<std::uint8_t> hexBytes(std::string_view text);
// The same bytes, as the package's byte buffer.
std::vector<std::uint8_t> hexData(std::string_view text);

} // namespace vendrel
