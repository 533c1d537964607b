#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

// The kinds of message the content builder and the player exchange through their mailbox. Coded
// as the exact, case-sensitive raw value.
enum class BridgeMessageType {
    displayPage,
    errorInScovel,
    exportContent,
    loadContentData,
    loadPackage,
    presentActivityMessage,
    previewPackage,
    reply,
    simulatorBecameActive,
    simulatorBecameInactive,
    addLocalPreviewItem,
    updateRuntimePreviewSettings,
    updateViewData,
    userEventLogged,
    logItemLogged,
    removeLocalPreviewItem,
    enableScreenSavers,
    disableScreenSavers,
    resetIdleTimer,
    performContentAction,
    enableVideoPlayback,
    disableVideoPlayback,
    selectedViewData,
};
constexpr auto rawValues(BridgeMessageType)
{
    using T = BridgeMessageType;
    return foundation::rawValueTable<T>({{T::displayPage, "displayPage"}, {T::errorInScovel, "errorInScovel"},
        {T::exportContent, "exportContent"}, {T::loadContentData, "loadContentData"}, {T::loadPackage, "loadPackage"},
        {T::presentActivityMessage, "presentActivityMessage"}, {T::previewPackage, "previewPackage"},
        {T::reply, "reply"}, {T::simulatorBecameActive, "simulatorBecameActive"},
        {T::simulatorBecameInactive, "simulatorBecameInactive"}, {T::addLocalPreviewItem, "addLocalPreviewItem"},
        {T::updateRuntimePreviewSettings, "updateRuntimePreviewSettings"}, {T::updateViewData, "updateViewData"},
        {T::userEventLogged, "userEventLogged"}, {T::logItemLogged, "logItemLogged"},
        {T::removeLocalPreviewItem, "removeLocalPreviewItem"}, {T::enableScreenSavers, "enableScreenSavers"},
        {T::disableScreenSavers, "disableScreenSavers"}, {T::resetIdleTimer, "resetIdleTimer"},
        {T::performContentAction, "performContentAction"}, {T::enableVideoPlayback, "enableVideoPlayback"},
        {T::disableVideoPlayback, "disableVideoPlayback"}, {T::selectedViewData, "selectedViewData"}});
}

// One message of the mailbox: a kind, opaque content bytes (usually the JSON of a payload) and
// identities. Its file is the JSON object with "messageContent" as standard Base64,
// "messageIdentifier" and, only when present, "replyingToMessageIdentifier" (UUIDs written in
// upper case, read in either case); unknown keys are ignored. The builder reads and writes the files
// (content/builder/BridgeMessageFile.h).
struct BridgeMessage {
    BridgeMessageType messageType = BridgeMessageType::displayPage;
    std::string messageContent;
    foundation::UUID messageIdentifier;
    std::optional<foundation::UUID> replyingToMessageIdentifier;

    // A blank record for decoding (nil identifier).
    BridgeMessage() = default;
    // The content as given, under a new random identifier.
    BridgeMessage(
        BridgeMessageType type, std::string content, std::optional<foundation::UUID> replyingTo = std::nullopt);

    bool operator==(const BridgeMessage&) const = default;

    // "BridgeMessage(.<type>, <n> bytes, identifier: <UUID>[, replyingTo: <UUID>]" (no closing
    // parenthesis: the form the other side logs too).
    std::string description() const;

    static const foundation::coding::RecordCoding<BridgeMessage>& coding();
};

// The object of the "SimulatorBridge.messageReceived" announcement: the message and the identity
// of the bridge that read it.
struct BridgeMessageNotification {
    BridgeMessage message;
    foundation::UUID bridge;

    bool operator==(const BridgeMessageNotification&) const = default;
    // "BridgeMessageNotification(<message's form>, bridge: <UUID>" (no closing parenthesis).
    std::string description() const;
};

// The payload of "presentActivityMessage": "message" required, "secondaryMessage" written only
// when present.
struct PresentActivityBridgeMessage {
    std::string message;
    std::optional<std::string> secondaryMessage;

    bool operator==(const PresentActivityBridgeMessage&) const = default;
    static const foundation::coding::RecordCoding<PresentActivityBridgeMessage>& coding();
};

} // namespace vitrane::core
