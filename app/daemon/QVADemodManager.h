#pragma once

#include <memory>

#include "app/daemon/DemodInterface.h"

namespace vitrane::app {

// The application's way to the device-management services: holds nothing and forwards every
// operation to ZudStoreDemoManager::shared(), announcing the update window and heartbeat steps
// as info system events.
class QVADemodManager final : public DemodInterface, public DemodLogging {
public:
    // Made once, on first use; making it makes the shared ZudStoreDemoManager. ApplicationAssembly
    // hands this one to the lifecycle.
    static std::shared_ptr<QVADemodManager> sharedManager();
    static bool shouldSupportFreezing() { return true; }

    QVADemodManager();

    void wakeDemod() override;
    void sendUpdateRequest(UpdateHandler handler) override;
    void sendUpdateCompleteRequest(UpdateHandler handler) override;
    // Both hop to the main queue first.
    void startSendingHeartbeat() override;
    void validateHeartbeat() override;
    foundation::Result<std::string, ZudStoreDemoManagerError> getAppDataFolderPath() override;
    foundation::Result<ZudStoreDemoManager::Done, ZudStoreDemoManagerError>
    preserveAppDataToPersistentStorage() override;
    bool isFrozen() override;
    bool isManaged() override;

    // Through the application's logger, named "QVADemodManager".
    void logDebug(const std::string& message) override;
    void logError(const std::string& message) override;
    // Does nothing.
    void logSystemEvent(const std::string& name, const std::map<std::string, std::string>& attributes) override;
};

} // namespace vitrane::app
