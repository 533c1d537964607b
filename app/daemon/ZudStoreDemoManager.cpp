#include "app/daemon/ZudStoreDemoManager.h"

#include <atomic>

#include "app/daemon/DaemonTransport.h"
#include "foundation/logging/SystemLog.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/dispatch/MainQueueTask.h"
#include "platform/folders/StandardFolders.h"
#include "platform/identity/AppIdentity.h"

namespace vitrane::app {

namespace {

using foundation::logging::SystemLog;
using Outcome = foundation::Result<ZudStoreDemoManager::Done, ZudStoreDemoManagerError>;

// The system log under the manager's category; the handle is looked up per line, so a test's
// recording log and a changed identity are followed.
void log(SystemLog::Type type, const std::string& text)
{
    const auto systemLog = SystemLog::current();
    const auto handle
        = systemLog->handle(platform::AppIdentity::current().bundleIdentifier, ZudStoreDemoManager::logCategory);
    if (handle && systemLog->isEnabled(*handle, type))
        systemLog->write(*handle, type, text);
}

void logDefault(const std::string& text)
{
    log(SystemLog::Type::defaultType, text);
}
void logError(const std::string& text)
{
    log(SystemLog::Type::error, text);
}
void logDebug(const std::string& text)
{
    log(SystemLog::Type::debug, text);
}

DaemonMessage pricingMessage(const char* value)
{
    return DaemonMessage({{"PricingMessage", std::string(value)}});
}

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ZudStoreDemoManager>& sharedManager()
{
    static auto* manager = new std::shared_ptr<ZudStoreDemoManager>();
    return *manager;
}

} // namespace

std::string_view rawValue(ZudManagementType type)
{
    switch (type) {
    case ZudManagementType::quib:
        return "quib";
    case ZudManagementType::sarvo:
        return "sarvo";
    case ZudManagementType::none:
        break;
    }
    return "none";
}

int code(ZudStoreDemoManagerError error)
{
    return static_cast<int>(error);
}

std::string description(ZudStoreDemoManagerError error)
{
    switch (error) {
    case ZudStoreDemoManagerError::connectionInvalid:
        return "The connection to the store-demo daemon is invalid.";
    case ZudStoreDemoManagerError::notManagedWithSarvo:
        return "The computer is not managed by the store-demo daemon.";
    case ZudStoreDemoManagerError::unknownError:
        break;
    }
    return "The store-demo daemon could not preserve the application data.";
}

ZudStoreDemoManager::ZudStoreDemoManager(Private, Services services)
    : documentsFolder_(std::move(services.documentsFolder))
    , quibXPCConnection_(std::move(services.quib))
    , sarvoXPCConnection_(std::move(services.sarvo))
{
}

std::shared_ptr<ZudStoreDemoManager> ZudStoreDemoManager::make(Services services)
{
    logDefault("ZudStoreDemoManager init");
    auto manager = std::make_shared<ZudStoreDemoManager>(Private{}, std::move(services));
    manager->detectManagementType();
    return manager;
}

std::shared_ptr<ZudStoreDemoManager> ZudStoreDemoManager::shared()
{
    std::lock_guard lock(sharedMutex());
    auto& manager = sharedManager();
    if (!manager) {
        manager = make({DaemonTransport::bus(DaemonService::storeDemoDaemon()),
            DaemonTransport::bus(DaemonService::quib()), platform::documentsFolder()});
    }
    return manager;
}

std::shared_ptr<ZudStoreDemoManager> ZudStoreDemoManager::setShared(std::shared_ptr<ZudStoreDemoManager> manager)
{
    std::lock_guard lock(sharedMutex());
    std::swap(sharedManager(), manager);
    return manager;
}

ZudStoreDemoManager::~ZudStoreDemoManager()
{
    if (sarvoHeartbeatTimer_)
        sarvoHeartbeatTimer_->cancel();
    if (sarvoXPCConnection_)
        sarvoXPCConnection_->cancel();
    if (quibXPCConnection_)
        quibXPCConnection_->cancel();
}

std::shared_ptr<DaemonTransport> ZudStoreDemoManager::sarvoConnection() const
{
    std::lock_guard lock(mutex_);
    return sarvoXPCConnection_;
}

std::shared_ptr<DaemonTransport> ZudStoreDemoManager::quibConnection() const
{
    std::lock_guard lock(mutex_);
    return quibXPCConnection_;
}

void ZudStoreDemoManager::clearSarvoConnection()
{
    std::lock_guard lock(mutex_);
    if (sarvoXPCConnection_)
        clearedConnections_.push_back(std::move(sarvoXPCConnection_));
    sarvoXPCConnection_ = nullptr;
}

void ZudStoreDemoManager::clearQuibConnection()
{
    std::lock_guard lock(mutex_);
    if (quibXPCConnection_)
        clearedConnections_.push_back(std::move(quibXPCConnection_));
    quibXPCConnection_ = nullptr;
}

void ZudStoreDemoManager::detectManagementType()
{
    logDefault("Checking for Quib or SARVO\u2026");
    std::weak_ptr<ZudStoreDemoManager> weakSelf = weak_from_this();
    if (auto sarvo = sarvoConnection()) {
        sarvo->setEventHandler([weakSelf](DaemonTransport::Event) {
            logDefault("SARVO event handler");
            if (auto self = weakSelf.lock())
                self->handleSarvoEvent();
        });
        sarvo->resume();
    } else {
        logDefault("SARVO setup: no sarvoXPCConnection");
    }
    isSarvoLocked();
    if (sarvoConnection()) {
        type_ = ZudManagementType::sarvo;
        logDefault("Using SARVO");
        return;
    }

    if (auto quib = quibConnection()) {
        quib->setEventHandler([weakSelf](DaemonTransport::Event) {
            if (auto self = weakSelf.lock())
                self->handleQuibInvalidated();
        });
        quib->resume();
    } else {
        logDefault("Quib setup: no XPC connection");
    }
    isQuibLocked();
    if (quibConnection()) {
        type_ = ZudManagementType::quib;
        logDefault("Using Quib");
    } else {
        logDefault("Did not find Quib or SARVO");
    }
}

void ZudStoreDemoManager::handleSarvoEvent()
{
    // The transport's only event is the service leaving.
    logError("SARVO event is XPC_ERROR_CONNECTION_INVALID");
    clearSarvoConnection();
}

void ZudStoreDemoManager::handleQuibInvalidated()
{
    if (!quibConnection())
        return;
    logError("Quib setup: connection invalidated");
    clearQuibConnection();
}

bool ZudStoreDemoManager::queryDeviceInfo(const std::string& key, std::string_view invalidConnectionMessage)
{
    const auto sarvo = sarvoConnection();
    if (!sarvo)
        return false;
    const auto reply = sarvo->sendWithReplySync(DaemonMessage({{"QueryDeviceInfo", key}}));
    if (reply.kind == DaemonReply::Kind::connectionInvalid) {
        logError(std::string(invalidConnectionMessage));
        clearSarvoConnection();
        return false;
    }
    // An error reply has neither key.
    return reply.message.boolean("QueryDeviceInfoResult") && reply.message.boolean(key);
}

bool ZudStoreDemoManager::isSarvoLocked()
{
    return queryDeviceInfo("PLNDemoDeviceFrozen", "XPC_ERROR_CONNECTION_INVALID response in isSarvoLocked");
}

bool ZudStoreDemoManager::isSarvoManaged()
{
    return queryDeviceInfo("PLNDemoDeviceManaged", "XPC_ERROR_CONNECTION_INVALID response in isSarvoManaged");
}

bool ZudStoreDemoManager::isQuibLocked()
{
    const auto quib = quibConnection();
    if (!quib) {
        logDefault("Quib: XPC connection is nil");
        return false;
    }
    logDebug("Quib: service: com.kradmont.demo.Quib-XPC");
    std::string status;
    const auto reply = quib->sendWithReplySync({});
    if (reply.isDictionary()) {
        status = reply.message.string("Status").value_or("");
    } else {
        logError("Quib: received error: " + (reply.errorText.empty() ? reply.typeName() : reply.errorText));
        // A service that is not there invalidates the connection before the answer is judged.
        if (reply.kind == DaemonReply::Kind::connectionInvalid)
            handleQuibInvalidated();
    }
    if (status == "locked")
        return true;
    if (status == "unlocked")
        return false;
    logError("Unknown response in isQuibLocked: '" + status + "'");
    return false;
}

bool ZudStoreDemoManager::isLocked()
{
    bool locked = false;
    switch (type_) {
    case ZudManagementType::quib:
        locked = isQuibLocked();
        break;
    case ZudManagementType::sarvo:
        locked = isSarvoLocked();
        break;
    case ZudManagementType::none:
        break;
    }
    logDefault("isLocked = " + std::to_string(locked ? 1 : 0));
    return locked;
}

bool ZudStoreDemoManager::isManaged()
{
    bool managed = false;
    switch (type_) {
    case ZudManagementType::quib:
        managed = true;
        break;
    case ZudManagementType::sarvo:
        managed = isSarvoManaged();
        break;
    case ZudManagementType::none:
        break;
    }
    logDefault("isManaged = " + std::to_string(managed ? 1 : 0));
    return managed;
}

std::string ZudStoreDemoManager::persistentStorageAppDataFolderPath() const
{
    // The plain path: the daemon and the folder lookups open it as a path, so an encoded space
    // or letter would name another folder.
    return (documentsFolder_ / persistentDataFolderName).string();
}

Outcome ZudStoreDemoManager::preserveAppDataToPersistentStorage()
{
    if (type_ != ZudManagementType::sarvo)
        return Outcome::failure(ZudStoreDemoManagerError::notManagedWithSarvo);
    auto outcome = sarvoPreserveAppDataToPersistentStorage();
    if (outcome.isFailure())
        logError("SARVO saving to persistent storage error: " + vitrane::app::description(*outcome.failureError()));
    else
        logDefault("SARVO successfully saved to persistent storage");
    return outcome;
}

Outcome ZudStoreDemoManager::sarvoPreserveAppDataToPersistentStorage()
{
    const auto sarvo = sarvoConnection();
    if (!sarvo)
        return Outcome::failure(ZudStoreDemoManagerError::connectionInvalid);
    const auto reply = sarvo->sendWithReplySync(DaemonMessage({
        {"RequestOperation", std::string("preserveSecondPartyAppDataToShelter")},
        {"SourcePath", persistentStorageAppDataFolderPath()},
    }));
    if (reply.kind == DaemonReply::Kind::connectionInvalid) {
        logError("XPC_ERROR_CONNECTION_INVALID response in sarvoPreserveAppDataToPersistentStorage");
        clearSarvoConnection();
        return Outcome::failure(ZudStoreDemoManagerError::connectionInvalid);
    }
    if (!reply.isDictionary())
        return Outcome::failure(ZudStoreDemoManagerError::unknownError);
    const bool result = reply.message.boolean("Result");
    logDefault("SARVO persist data response = " + std::to_string(result ? 1 : 0));
    if (result)
        return Outcome::success({});
    logError("SARVO persist data error message " + reply.message.string("ErrorMsg").value_or("Unknown"));
    return Outcome::failure(ZudStoreDemoManagerError::unknownError);
}

void ZudStoreDemoManager::sendUpdateRequest(std::function<void(bool granted)> handler)
{
    if (type_ != ZudManagementType::sarvo) {
        handler(false);
        return;
    }
    sendSarvoUpdateRequest(std::move(handler));
}

void ZudStoreDemoManager::sendSarvoUpdateRequest(std::function<void(bool granted)> handler)
{
    std::shared_ptr<DaemonTransport> sarvo;
    {
        std::lock_guard lock(mutex_);
        if (!sarvoXPCConnection_ || sarvoUpdateRequestCounter_ != 0 || !sarvoUpdateCompleted_)
            return;
        sarvoUpdateCompleted_ = false;
        ++sarvoUpdateRequestCounter_;
        sarvo = sarvoXPCConnection_;
    }
    logDefault("SARVO Sending request to unlock device for updates");
    sarvo->sendWithReply(
        pricingMessage("PricingMessageRequestUpdate"), [handler = std::move(handler)](DaemonReply reply) {
            logDebug("SARVO unlock for updates response type = " + reply.typeName());
            bool granted = false;
            if (reply.isDictionary())
                granted = reply.message.string("PLNResult") == "YES";
            else
                logError("SARVO unexpected response type");
            handler(granted);
        });
}

void ZudStoreDemoManager::sendUpdateCompleteRequest()
{
    std::shared_ptr<DaemonTransport> sarvo;
    {
        std::lock_guard lock(mutex_);
        if (type_ != ZudManagementType::sarvo || !sarvoXPCConnection_)
            return;
        sarvoUpdateCompleted_ = true;
        sarvoUpdateRequestCounter_ = 0;
        sarvo = sarvoXPCConnection_;
    }
    logDefault("SARVO Sending update complete");
    sarvo->sendWithReply(pricingMessage("PricingMessageUpdateComplete"), [](DaemonReply reply) {
        logDebug("SARVO update complete response type = " + reply.typeName());
        if (!reply.isDictionary())
            logError("SARVO unexpected response type");
    });
}

void ZudStoreDemoManager::startSendingHeartbeat()
{
    if (type_ != ZudManagementType::sarvo)
        return;
    if (platform::runOnMainLater(
            platform::weakTask(weak_from_this(), [](ZudStoreDemoManager& self) { self.startSendingHeartbeat(); })))
        return;
    if (sarvoHeartbeatCounter_ != 0)
        return;
    logDefault("SARVO Starting update heartbeat");
    ++sarvoHeartbeatCounter_;
    scheduleHeartbeatTimer(false);
    sendSarvoHeartbeat();
}

void ZudStoreDemoManager::validateHeartbeat()
{
    if (type_ != ZudManagementType::sarvo)
        return;
    if (platform::runOnMainLater(
            platform::weakTask(weak_from_this(), [](ZudStoreDemoManager& self) { self.validateHeartbeat(); })))
        return;
    if (sarvoHeartbeatCounter_ >= 1)
        return;
    scheduleHeartbeatTimer(true);
}

void ZudStoreDemoManager::scheduleHeartbeatTimer(bool watching)
{
    stopHeartbeatTimer();
    auto timer = std::make_unique<platform::DispatchSourceTimer>(platform::DispatchQueue::main());
    timer->setEventHandler([weakSelf = weak_from_this(), watching] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (watching)
            self->sendSarvoHeartbeatIfUnlocked();
        else
            self->sendSarvoHeartbeat();
    });
    timer->schedule(platform::DispatchTime::now() + heartbeatInterval, heartbeatInterval);
    timer->resume();
    sarvoHeartbeatTimer_ = std::move(timer);
}

void ZudStoreDemoManager::stopHeartbeatTimer()
{
    if (sarvoHeartbeatTimer_) {
        sarvoHeartbeatTimer_->cancel();
        sarvoHeartbeatTimer_.reset();
    }
}

void ZudStoreDemoManager::sendSarvoHeartbeatIfUnlocked()
{
    if (isLocked())
        logDebug("SARVO Device is locked. Not sending heatbeat.");
    else
        sendSarvoHeartbeat();
}

void ZudStoreDemoManager::sendSarvoHeartbeat()
{
    const auto sarvo = sarvoConnection();
    if (!sarvo)
        return;
    if (sarvoUpdateCompleted()) {
        logDefault("SARVO Stopping update heartbeat");
        sarvoHeartbeatCounter_ = 0;
        stopHeartbeatTimer();
        return;
    }
    logDefault("SARVO Sending heartbeat while updating");
    sarvo->send(pricingMessage("PricingMessageHeartBeat"));
}

std::string ZudStoreDemoManager::description() const
{
    return "<QVZudStoreDemoManager: type=" + std::string(rawValue(type_)) + ">";
}

bool ZudStoreDemoManager::sarvoUpdateCompleted() const
{
    std::lock_guard lock(mutex_);
    return sarvoUpdateCompleted_;
}

int ZudStoreDemoManager::sarvoUpdateRequestCounter() const
{
    std::lock_guard lock(mutex_);
    return sarvoUpdateRequestCounter_;
}

int ZudStoreDemoManager::sarvoHeartbeatCounter() const
{
    return sarvoHeartbeatCounter_;
}

bool ZudStoreDemoManager::hasHeartbeatTimer() const
{
    return sarvoHeartbeatTimer_ != nullptr;
}

} // namespace vitrane::app
