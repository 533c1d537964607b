#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "content/mailbox/BridgeMessage.h"

namespace vitrane::core {

// A builder mailbox message as its file holds it, and messages made from text: the mailbox's
// reading side and the builder's tools make and read these; the player's sends write the message
// itself.

// The bytes of its message file: pretty-printed, keys sorted.
std::string messageFileContents(const BridgeMessage& message);
// A message from a file's bytes; absent when they are not one.
std::optional<BridgeMessage> messageFromFileContents(std::string_view bytes);
// The content is the text written alone as a JSON string the way message files are written
// ("Screen" gives the 8 bytes "\"Screen\""); empty when it cannot be written. A new random
// identifier.
BridgeMessage messageWithText(
    BridgeMessageType type, std::string_view text, std::optional<foundation::UUID> replyingTo = std::nullopt);
// A message type's text, as the builder's logs write it (its raw value).
std::string_view description(BridgeMessageType type);

} // namespace vitrane::core
