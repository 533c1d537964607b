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
// The digits alone (no "0x"), as hexBytes reads them, into `out`, which holds
// (digits.size() + 1) / 2 bytes; false when a character is not a digit (`out` is then of no
// use). `out` may be the digits' own bytes: each byte is written after the digits it comes from
// are read. Text read in pieces decodes piece by piece when every piece but the last is even.
bool decodeHexDigits(std::string_view digits, std::uint8_t* out);
// Each byte as two upper-case digits ("%02X"), in order.
std::vector<std::string> hexByteStrings(std::span<const std::uint8_t> bytes);
// Those digits joined: hexString(bytes, LetterCase::upper) of Data.h.

} // namespace foundation
