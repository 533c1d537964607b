#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Standard Base64 (RFC 4648 section 4) with "=" padding.
std::string base64Encoded(std::span<const std::uint8_t> bytes);
std::string base64Encoded(std::string_view bytes);

// Strict reading: the length is a multiple of four, padding only at the very end, and no
// other character (white space and line breaks included) is accepted.
std::optional<std::vector<std::uint8_t>> base64Decoded(std::string_view text);
// The same into text bytes; false (and `out` unspecified) when the text is not Base64.
bool base64Decode(std::string_view text, std::string& out);

} // namespace foundation
