#include "content/mailbox/BridgeMessage.h"

#include "foundation/coding/Coding.h"

namespace vitrane::core {

BridgeMessage::BridgeMessage(BridgeMessageType type, std::string content, std::optional<foundation::UUID> replyingTo)
    : messageType(type)
    , messageContent(std::move(content))
    , messageIdentifier(foundation::UUID::random())
    , replyingToMessageIdentifier(replyingTo)
{
}

std::string BridgeMessage::description() const
{
    auto text = "BridgeMessage(." + std::string(foundation::rawValue(messageType)) + ", "
        + std::to_string(messageContent.size()) + " bytes, identifier: " + messageIdentifier.uuidString();
    if (replyingToMessageIdentifier)
        text += ", replyingTo: " + replyingToMessageIdentifier->uuidString();
    return text;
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
