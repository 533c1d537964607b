#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/crypto/HexText.h"

namespace vitrane::core {

// Hexadecimal text of sealed values and content files: the project's lenient reader, and
// upper-case digits when written.
using foundation::hexBytes;
using foundation::hexByteStrings;
using foundation::hexData;

inline std::string hexString(std::span<const std::uint8_t> bytes)
{
    return foundation::hexString(bytes, foundation::LetterCase::upper);
}

} // namespace vitrane::core
