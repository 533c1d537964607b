#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/crypto/Data.h"

namespace foundation {

// Hexadecimal text of sealed values and content files.

// The bytes of hexadecimal text: an optional leading "0x" (lower-case x only), then digits of
// either case paired from the start; an odd last digit is a byte of its own value ("ABC" gives
// AB 0C). Any other character anywhere gives no bytes at all.
std::vector<std::uint8_t> hexBytes(std::string_view text);
Data hexData(std::string_view text);
// Each byte as two upper-case digits ("%02X"), in order.
std::vector<std::string> hexByteStrings(std::span<const std::uint8_t> bytes);
// Those digits joined: hexString(bytes, LetterCase::upper) of Data.h.

} // namespace foundation
