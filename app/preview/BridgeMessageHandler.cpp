#include "app/preview/BridgeMessageHandler.h"

#include <memory>
#include <string>
#include <utility>

#include "app/lifecycle/Lifecycle.h"
#include "app/ports/LifecyclePorts.h"
#include "app/shell/LocalContentPreviewContentProvider.h"
#include "content/files/JSONCoding.h"
#include "content/mailbox/BridgeMessage.h"
#include "content/model/ContentDataEntry.h"
#include "content/package/OnDevicePreviewSettings.h"
#include "content/package/Package.h"
#include "content/package/RuntimePreviewSettings.h"
#include "foundation/logging/Log.h"
#include "foundation/utilities/UUID.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/engine/SystemEvent.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::app {

using foundation::logging::Log;
using vitrane::core::BridgeMessage;
using vitrane::core::BridgeMessageType;

namespace {

void sendHandlerError(std::string message)
{
    ui::SystemEventManager::shared()->send(ui::SystemEventType::error, std::move(message));
}

void sendMessageError(const BridgeMessage& message)
{
    sendHandlerError("Message error: " + message.description());
}

template <typename T> std::optional<T> decodedPayload(const BridgeMessage& message)
{
    auto decoded = vitrane::core::decodeJSON<T>(message.messageContent);
    if (decoded.isFailure())
        return std::nullopt;
    return std::move(decoded).value();
}

void postContentRefreshed()
{
    platform::NotificationCenter::defaultCenter().post(std::string(vitrane::core::Package::contentRefreshedNotification));
}

void updateRuntimePreviewSettings(Lifecycle& lifecycle, const BridgeMessage& message)
{
    std::string failure;
    auto decoded = vitrane::core::decodeJSON<vitrane::core::RuntimePreviewSettings>(message.messageContent);
    if (decoded.isFailure()) {
        failure = decoded.error().description();
    } else if (const auto refused
               = lifecycle.runtimePreviewSettingsManager()->applyRuntimePreviewSettings(decoded.value(), {})) {
        failure = localizedDescription(*refused);
    } else {
        return;
    }
    sendHandlerError("Failed to update Runtime Preview Settings.");
    sendHandlerError(failure);
}

void removeLocalPreviewItem(const BridgeMessage& message)
{
    if (const auto entry = decodedPayload<vitrane::core::ContentDataEntry>(message)) {
        LocalContentPreviewContentProvider::removeTemporaryPreviewItem(entry->identifier);
        postContentRefreshed();
        return;
    }
    // Invalid bytes could only be replaced by something other than the word itself.
    if (message.messageContent == "clear") {
        LocalContentPreviewContentProvider::clearTemporaryPreviewItems();
        postContentRefreshed();
        return;
    }
    sendMessageError(message);
}

} // namespace

BridgeMessageHandler& BridgeMessageHandler::shared()
{
    // Never destroyed: messages may still be handled while the process ends.
    static auto* handler = new BridgeMessageHandler();
    return *handler;
}

std::shared_ptr<const LifecycleBridgeMessages> BridgeMessageHandler::port()
{
    // Not owned: the shared handler is never destroyed.
    return std::shared_ptr<const LifecycleBridgeMessages>(std::shared_ptr<void>(), &shared());
}

void BridgeMessageHandler::handleBridgeMessage(Lifecycle& lifecycle, const BridgeMessage& message) const
{
    Log::info("Message type: " + std::string(foundation::rawValue(message.messageType)));
    switch (message.messageType) {
    case BridgeMessageType::displayPage:
    case BridgeMessageType::errorInScovel:
    case BridgeMessageType::reply:
    case BridgeMessageType::userEventLogged:
    case BridgeMessageType::logItemLogged:
    case BridgeMessageType::performContentAction:
    case BridgeMessageType::enableVideoPlayback:
    case BridgeMessageType::disableVideoPlayback:
    case BridgeMessageType::selectedViewData:
        break;
    case BridgeMessageType::exportContent: {
        const auto text = decodedPayload<std::string>(message);
        if (!text || (*text != "Screen" && *text != "Full Page"))
            sendMessageError(message);
        break;
    }
    case BridgeMessageType::loadContentData:
        if (!decodedPayload<foundation::UUID>(message))
            sendMessageError(message);
        break;
    case BridgeMessageType::loadPackage: {
        const auto identifier = decodedPayload<foundation::UUID>(message);
        if (!identifier) {
            sendMessageError(message);
            break;
        }
        lifecycle.loadPackage(*identifier, [weak = lifecycle.weak_from_this()] {
            if (auto owner = weak.lock())
                owner->forgetDirectPreview();
        });
        break;
    }
    case BridgeMessageType::presentActivityMessage:
        if (!decodedPayload<vitrane::core::PresentActivityBridgeMessage>(message))
            sendMessageError(message);
        break;
    case BridgeMessageType::previewPackage: {
        auto settings = decodedPayload<vitrane::core::OnDevicePreviewSettings>(message);
        if (!settings) {
            sendMessageError(message);
            break;
        }
        lifecycle.directPreviewRequested(std::move(*settings));
        break;
    }
    case BridgeMessageType::simulatorBecameActive:
        lifecycle.simulatorStatusChanged(true);
        break;
    case BridgeMessageType::simulatorBecameInactive:
        lifecycle.simulatorStatusChanged(false);
        break;
    case BridgeMessageType::addLocalPreviewItem: {
        // A malformed item, or one outside builder preview, is dropped without a word.
        auto entry = decodedPayload<vitrane::core::ContentDataEntry>(message);
        if (!entry || !lifecycle.mode().isBuilderPreviewMode())
            break;
        lifecycle.touchIdleTimer();
        platform::NotificationCenter::defaultCenter().post(
            std::string(LocalContentPreviewContentProvider::addTemporaryPreviewItemNotification),
            platform::AnyObject::value(std::move(*entry)));
        break;
    }
    case BridgeMessageType::updateRuntimePreviewSettings:
        updateRuntimePreviewSettings(lifecycle, message);
        break;
    case BridgeMessageType::updateViewData:
        // Only read: the builder's tree is not shown from here.
        if (vitrane::core::decodeViewDataOnLargeStack(message.messageContent).isFailure()) {
            sendMessageError(message);
            break;
        }
        lifecycle.touchIdleTimer();
        break;
    case BridgeMessageType::removeLocalPreviewItem:
        removeLocalPreviewItem(message);
        break;
    case BridgeMessageType::enableScreenSavers:
    case BridgeMessageType::disableScreenSavers:
        if (lifecycle.mode().isBuilderPreviewMode())
            lifecycle.touchIdleTimer();
        break;
    case BridgeMessageType::resetIdleTimer:
        lifecycle.touchIdleTimer();
        break;
    }
}

} // namespace vitrane::app
