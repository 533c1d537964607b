#include "content/mailbox/BridgeMessage.h"

#include "content/files/JSONCoding.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

std::string_view description(BridgeMessageType type)
{
    return foundation::rawValue(type);
}

BridgeMessage::BridgeMessage(BridgeMessageType type, std::string content, std::optional<foundation::UUID> replyingTo)
    : messageType(type)
    , messageContent(std::move(content))
    , messageIdentifier(foundation::UUID::random())
    , replyingToMessageIdentifier(replyingTo)
{
}

BridgeMessage BridgeMessage::withText(
    BridgeMessageType type, std::string_view text, std::optional<foundation::UUID> replyingTo)
{
    auto encoded = encodeJSON(std::string(text));
    return BridgeMessage(type, encoded.isSuccess() ? std::move(encoded.value()) : std::string(), replyingTo);
}

std::string BridgeMessage::description() const
{
    auto text = "BridgeMessage(." + std::string(foundation::rawValue(messageType)) + ", "
        + std::to_string(messageContent.size()) + " bytes, identifier: " + messageIdentifier.uuidString();
    if (replyingToMessageIdentifier)
        text += ", replyingTo: " + replyingToMessageIdentifier->uuidString();
    return text;
}

std::string BridgeMessage::fileContents() const
{
    // Bytes, a known raw value and UUIDs always encode.
    auto encoded = encodeJSON(*this);
    return encoded.isSuccess() ? std::move(encoded.value()) : std::string();
}

std::optional<BridgeMessage> BridgeMessage::fromFileContents(std::string_view bytes)
{
    auto decoded = decodeJSON<BridgeMessage>(bytes);
    if (decoded.isFailure())
        return std::nullopt;
    return std::move(decoded.value());
}

const foundation::coding::RecordCoding<BridgeMessage>& BridgeMessage::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<BridgeMessage> table(required("messageType", &BridgeMessage::messageType),
        required<Base64>("messageContent", &BridgeMessage::messageContent),
        required("messageIdentifier", &BridgeMessage::messageIdentifier),
        optional("replyingToMessageIdentifier", &BridgeMessage::replyingToMessageIdentifier));
    return table;
}

std::string BridgeMessageNotification::description() const
{
    return "BridgeMessageNotification(" + message.description() + ", bridge: " + bridge.uuidString();
}

const foundation::coding::RecordCoding<PresentActivityBridgeMessage>& PresentActivityBridgeMessage::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<PresentActivityBridgeMessage> table(
        required("message", &PresentActivityBridgeMessage::message),
        optional("secondaryMessage", &PresentActivityBridgeMessage::secondaryMessage));
    return table;
}

} // namespace vitrane::core
