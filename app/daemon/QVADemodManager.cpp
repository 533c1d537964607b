#include "app/daemon/QVADemodManager.h"

#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

namespace {

void sendInfo(const std::string& message)
{
    ui::SystemEventManager::shared()->send(ui::SystemEventType::info, message);
}

} // namespace

std::shared_ptr<QVADemodManager> QVADemodManager::sharedManager()
{
    static const auto manager = std::make_shared<QVADemodManager>();
    return manager;
}

QVADemodManager::QVADemodManager()
{
    (void)shouldSupportFreezing();
    sendInfo("QVADemodManager = " + ZudStoreDemoManager::shared()->description());
}

void QVADemodManager::wakeDemod()
{
}

void QVADemodManager::sendUpdateRequest(UpdateHandler handler)
{
    sendInfo("QVADemodManager - sendUpdateRequest");
    ZudStoreDemoManager::shared()->sendUpdateRequest(
        [handler = std::move(handler)](bool granted) { handler(granted, std::nullopt); });
}

void QVADemodManager::sendUpdateCompleteRequest(UpdateHandler)
{
    sendInfo("QVADemodManager - sendUpdateCompleteRequest");
    ZudStoreDemoManager::shared()->sendUpdateCompleteRequest();
}

void QVADemodManager::startSendingHeartbeat()
{
    platform::DispatchQueue::main().async([] {
        sendInfo("QVADemodManager - startSendingHeartbeat");
        ZudStoreDemoManager::shared()->startSendingHeartbeat();
    });
}

void QVADemodManager::validateHeartbeat()
{
    platform::DispatchQueue::main().async([] {
        sendInfo("QVADemodManager - validateHeartbeat");
        ZudStoreDemoManager::shared()->validateHeartbeat();
    });
}

foundation::Result<std::string, ZudStoreDemoManagerError> QVADemodManager::getAppDataFolderPath()
{
    return foundation::Result<std::string, ZudStoreDemoManagerError>::success(
        ZudStoreDemoManager::shared()->persistentStorageAppDataFolderPath());
}

foundation::Result<ZudStoreDemoManager::Done, ZudStoreDemoManagerError>
QVADemodManager::preserveAppDataToPersistentStorage()
{
    return ZudStoreDemoManager::shared()->preserveAppDataToPersistentStorage();
}

bool QVADemodManager::isFrozen()
{
    return ZudStoreDemoManager::shared()->isLocked();
}

bool QVADemodManager::isManaged()
{
    return ZudStoreDemoManager::shared()->isManaged();
}

void QVADemodManager::logDebug(const std::string& message)
{
    foundation::logging::Log::debug(message);
}

void QVADemodManager::logError(const std::string& message)
{
    foundation::logging::Log::error(message);
}

void QVADemodManager::logSystemEvent(const std::string&, const std::map<std::string, std::string>&)
{
}

} // namespace vitrane::app
