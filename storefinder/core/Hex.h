#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/crypto/HexText.h"

namespace vendrel {

// The package's hexadecimal helpers are the project's: text to bytes with an optional leading
// "0x", digits of either case, an odd last digit a byte of its own ("ABC" gives AB 0C), and no
// bytes at all for any other character; two upper-case digits per byte when written.
using foundation::hexBytes;
using foundation::hexData;

inline std::string hexString(std::span<const std::uint8_t> bytes)
{
    return foundation::hexString(bytes, foundation::LetterCase::upper);
}

} // namespace vendrel
