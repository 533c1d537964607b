#include "foundation/jwt/Base64URL.h"

#include <algorithm>

#include "foundation/extensions/Base64.h"

namespace foundation {

std::string base64URLEncoded(std::span<const std::uint8_t> bytes)
{
    std::string text = base64Encoded(bytes);
    std::erase(text, '=');
    std::replace(text.begin(), text.end(), '+', '-');
    std::replace(text.begin(), text.end(), '/', '_');
    return text;
}

std::optional<Data> base64URLDecoded(std::string_view text)
{
    std::string standard(text);
    std::replace(standard.begin(), standard.end(), '-', '+');
    std::replace(standard.begin(), standard.end(), '_', '/');
    if (const auto remainder = standard.size() % 4; remainder != 0)
        standard.append(4 - remainder, '=');
    return base64Decoded(standard);
}

} // namespace foundation
