#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/daemon/ZudStoreDemoManager.h"

namespace vitrane::app {

// What the application asks of the device-management services: the push managers (lock state,
// update windows, heartbeat, preservation), the folder lookups and the start-up (managed, data
// folder), the settings window (lock state).
class DemodInterface {
public:
    // The error is always empty: the services report none for these.
    using UpdateHandler = std::function<void(bool success, std::optional<ZudStoreDemoManagerError> error)>;

    virtual ~DemodInterface() = default;

    virtual void wakeDemod() = 0;
    // The handler may never be called (see ZudStoreDemoManager::sendUpdateRequest).
    virtual void sendUpdateRequest(UpdateHandler handler) = 0;
    // The handler is never called.
    virtual void sendUpdateCompleteRequest(UpdateHandler handler) = 0;
    virtual void startSendingHeartbeat() = 0;
    virtual void validateHeartbeat() = 0;
    // Never fails.
    virtual foundation::Result<std::string, ZudStoreDemoManagerError> getAppDataFolderPath() = 0;
    virtual foundation::Result<ZudStoreDemoManager::Done, ZudStoreDemoManagerError> preserveAppDataToPersistentStorage()
        = 0;
    virtual bool isFrozen() = 0;
    virtual bool isManaged() = 0;
};

// The bridge's lines into the application's log.
class DemodLogging {
public:
    virtual ~DemodLogging() = default;

    virtual void logDebug(const std::string& message) = 0;
    virtual void logError(const std::string& message) = 0;
    virtual void logSystemEvent(const std::string& name, const std::map<std::string, std::string>& attributes) = 0;
};

} // namespace vitrane::app
