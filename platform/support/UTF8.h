#pragma once

#include <string_view>

namespace platform {

// True when the bytes are well-formed UTF-8 (RFC 3629: shortest forms only,
// no surrogates, nothing beyond U+10FFFF), the only text JSON readers accept.
// NUL is a character like any other.
bool isValidUTF8(std::string_view text);

} // namespace platform
