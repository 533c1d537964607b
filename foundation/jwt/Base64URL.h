#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/crypto/Data.h"

namespace foundation {

// base64url (RFC 4648 section 5) as tokens use it: written without "=" padding; read with the
// padding restored, so a text of length 4n+1 never reads.
std::string base64URLEncoded(std::span<const std::uint8_t> bytes);
std::optional<Data> base64URLDecoded(std::string_view text);

} // namespace foundation
