#pragma once

#include <cstddef>
#include <cstdint>

namespace vitrane::core {

// Whether the bytes are a whole PNG file as its structure shows it, without decoding a pixel: the
// signature, then chunks that each fit and carry a matching CRC, the first an IHDR with valid
// fields and a size platform/ui's picture limits allow, at least one IDAT, and IEND ending the
// bytes exactly. What this does not see (the compressed pixels themselves) is left to the full
// decode every picture gets before it is shown. False for anything else, other formats included.
bool isWholePNG(const std::uint8_t* data, std::size_t size);

} // namespace vitrane::core
