#include "content/builder/BridgeMessageFile.h"

#include "content/files/JSONCoding.h"

namespace vitrane::core {

std::string_view description(BridgeMessageType type)
{
    return foundation::rawValue(type);
}

BridgeMessage messageWithText(BridgeMessageType type, std::string_view text, std::optional<foundation::UUID> replyingTo)
{
    auto encoded = encodeJSON(std::string(text));
    return BridgeMessage(type, encoded.isSuccess() ? std::move(encoded.value()) : std::string(), replyingTo);
}

std::string messageFileContents(const BridgeMessage& message)
{
    // Bytes, a known raw value and UUIDs always encode.
    auto encoded = encodeJSON(message);
    return encoded.isSuccess() ? std::move(encoded.value()) : std::string();
}

std::optional<BridgeMessage> messageFromFileContents(std::string_view bytes)
{
    auto decoded = decodeJSON<BridgeMessage>(bytes);
    if (decoded.isFailure())
        return std::nullopt;
    return std::move(decoded.value());
}

} // namespace vitrane::core
