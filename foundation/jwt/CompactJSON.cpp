#include "foundation/jwt/CompactJSON.h"

#include <algorithm>

#include "foundation/json/JSON.h"

namespace foundation {

std::optional<std::string> CompactJSONEncoder::encodePayload(const boost::json::object& claims)
{
    const auto json = JSON::string(claims);
    if (!json)
        return std::nullopt;
    return base64URLEncoded(bytesOf(*json));
}

Result<boost::json::object, AnyError> CompactJSONDecoder::decodePayload(std::string_view text)
{
    using Outcome = Result<boost::json::object, AnyError>;
    const auto bytes = base64URLDecoded(text);
    if (!bytes)
        return Outcome::failure(InvalidToken::decodeError("Payload is not correctly encoded as base64"));
    auto json = coding::decode<boost::json::value>(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (json.isFailure())
        return Outcome::failure(json.error());
    auto* object = json.value().if_object();
    if (!object)
        return Outcome::failure(InvalidToken::decodeError("Invalid payload"));
    return Outcome::success(std::move(*object));
}

bool CompactJSONDecoder::isASCII(std::span<const std::uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte < 0x80; });
}

} // namespace foundation
