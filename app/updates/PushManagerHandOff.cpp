// The quiet period after the last update, the hand-off of the application's data to the daemon's
// persistent storage and the report of the applied notify UUIDs to the server; for stores that
// freeze their computers, the unlock, the update window and the freeze that end a cycle.
#include <algorithm>
#include <chrono>
#include <utility>

#include "app/configuration/Configuration.h"
#include "app/configuration/PropertyList.h"
#include "app/daemon/DemodInterface.h"
#include "app/logging/QVALogManager.h"
#include "app/server/DeviceEndpoints.h"
#include "app/session/Session.h"
#include "app/updates/PushManager.h"
#include "app/updates/PushManagerSupport.h"
#include "content/backend/NetworkRequestManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/dispatch/MainQueueTask.h"
#include "platform/support/AtomicFile.h"
#include "platform/time/Clock.h"

namespace vitrane::app {

namespace {

using foundation::logging::SystemLog;
using foundation::network::RequestResult;
using foundation::network::TolvarNetworkError;
using vitrane::ui::SystemEventType;

constexpr std::string_view autoLockTimeoutKey = "AutoLockTimeoutInterval";
constexpr double defaultAutoLockTimeout = 1800;

// Seconds from 1970 to 2001, the epoch of property-list dates.
constexpr std::chrono::seconds propertyListEpoch{978'307'200};

PropertyListValue propertyListValue(const platform::DefaultsValue& value)
{
    using Kind = platform::DefaultsValue::Kind;
    switch (value.kind()) {
    case Kind::boolean:
        return *value.boolean();
    case Kind::integer:
        return *value.integer();
    case Kind::real:
        return *value.real();
    case Kind::string:
        return *value.string();
    case Kind::data:
        return *value.data();
    case Kind::date: {
        const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(value.date()->time_since_epoch())
            - propertyListEpoch;
        auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
        return PropertyListDate{
            static_cast<std::int32_t>(seconds.count()), static_cast<std::int32_t>((sinceEpoch - seconds).count())};
    }
    case Kind::array: {
        PropertyListValue::Array array;
        for (const auto& element : *value.array())
            array.push_back(propertyListValue(element));
        return array;
    }
    case Kind::dictionary: {
        PropertyListValue::Dictionary dictionary;
        for (const auto& [name, element] : *value.dictionary())
            dictionary.emplace(name, propertyListValue(element));
        return dictionary;
    }
    }
    return {};
}

// The values stored in the suite, without the launch arguments and the registered defaults: a
// reader of its own over the suite's file, once everything set is on disk, sees nothing else.
platform::UserDefaults::Dictionary storedValues(platform::UserDefaults& defaults)
{
    defaults.synchronize();
    return platform::UserDefaults(defaults.suiteName(), defaults.filePath().parent_path()).dictionaryRepresentation();
}

} // namespace

const std::vector<std::string>& PushManager::credentialKeys()
{
    static const std::vector<std::string> keys{
        "AuthTokenSettingsKey", "encryptionKey", "deviceSharedSecretKey", "qvxAuthToken", "authServiceTicket"};
    return keys;
}

void PushManager::startAutoLockTimer()
{
    if (platform::runOnMainLater(platform::weakTask(
            std::weak_ptr<PushManager*>(self_), [](PushManager* self) { self->startAutoLockTimer(); })))
        return;
    if (!pendingUpdates_.empty())
        return;
    // A frozen computer has no update window to close.
    if (differences_.quietPeriodFreezes && isFrozen())
        return;
    const double interval = collaborators_.configuration
        ? collaborators_.configuration->real(autoLockTimeoutKey, defaultAutoLockTimeout)
        : defaultAutoLockTimeout;
    if (autoLockTimer_)
        autoLockTimer_->cancel();
    autoLockTimer_ = makeTimer(interval, &PushManager::autoLockTimerFired);
}

void PushManager::autoLockTimerFired()
{
    autoLockTimer_.reset();
    if (differences_.quietPeriodFreezes)
        freeze();
    else
        persistDataOnSARVO();
}

void PushManager::persistDataOnSARVO()
{
    const auto report = reporter();
    report(SystemEventType::info,
        "Telling demod that our update is complete and it may now save app data to the SARVO persistent storage.");
    persistUserDefaults();
    // The daemon answers synchronously over the bus: off the main thread.
    platform::DispatchQueue::global().async([weak = std::weak_ptr<PushManager*>(self_), report, demod = demod()] {
        const auto outcome = demod->preserveAppDataToPersistentStorage();
        if (outcome.isFailure()) {
            const auto error = vitrane::app::description(*outcome.failureError());
            report(SystemEventType::error,
                "PushManager: There was an error trying to persist app data in SARVO persistent storage - " + error);
            return;
        }
        report(SystemEventType::info, "Success saving app data to the SARVO persistent storage.");
        platform::DispatchQueue::main().async([weak] {
            if (const auto self = weak.lock())
                (*self)->postPendingContentStatuses();
        });
    });
}

bool PushManager::persistUserDefaults()
{
    const auto& defaults = collaborators_.session->userDefaults();
    PropertyListValue::Dictionary stored;
    if (defaults) {
        for (const auto& [name, value] : storedValues(*defaults)) {
            if (std::ranges::find(credentialKeys(), name) == credentialKeys().end())
                stored.emplace(name, propertyListValue(value));
        }
    }
    std::string failure;
    const auto text = xmlPropertyList(stored);
    if (!text) {
        failure = "the defaults could not be written as a property list";
    } else {
        const auto file = packagesFolder() / std::string(userDefaultsFileName);
        if (const auto error = platform::writeFileAtomically(file, *text))
            failure = error.message();
    }
    if (failure.empty())
        return true;
    reporter()(SystemEventType::error,
        "PushManager: There was an error trying to persist UserDefaults in SARVO persistent storage - " + failure);
    return false;
}

void PushManager::postPendingContentStatuses()
{
    if (!collaborators_.networkManager)
        return;
    for (const auto& [asset, notifyUUID] : pendingPostTokens_)
        postContentStatus(asset, notifyUUID);
}

void PushManager::postContentStatus(ContentAssetID asset, const std::string& notifyUUID)
{
    collaborators_.networkManager->request(endpoints::deviceStatus(asset, notifyUUID), platform::DispatchQueue::main(),
        true, nullptr,
        [weak = std::weak_ptr<PushManager*>(self_), report = reporter(), name = kindName(asset), asset, notifyUUID](
            RequestResult result) {
            if (result.isSuccess()) {
                report(
                    SystemEventType::info, "The push content tokens for " + name + " match at server: " + notifyUUID);
                // A newer token applied meanwhile stays to be reported.
                if (const auto self = weak.lock()) {
                    auto& tokens = (*self)->pendingPostTokens_;
                    if (const auto found = tokens.find(asset); found != tokens.end() && found->second == notifyUUID)
                        tokens.erase(found);
                    if ((*self)->differences_.reportsAtOnce)
                        (*self)->startAutoLockTimer();
                }
                return;
            }
            if (result.error().kind() == TolvarNetworkError::Kind::statusCode)
                report.logLine(SystemLog::Type::error, "Posting device status failed: " + result.error().description());
            report(SystemEventType::error,
                "The push content tokens for " + name + " does not match at server: " + notifyUUID);
        });
}

// --- Following the computer's lock.

void PushManager::requestUnlockIfFrozen(bool serverHasUpdate)
{
    if (!isFrozen())
        return;
    serverHasUpdate = serverHasUpdate || !pendingUpdates_.empty();
    const auto expiry = collaborators_.session->attractLoopExpiryTimestamp();
    const double now = std::chrono::duration<double>(platform::Clock::current().now().time_since_epoch()).count();
    const bool videoHasExpired = expiry && now > static_cast<double>(*expiry);
    if (!serverHasUpdate && !videoHasExpired)
        return;
    if (!atLeastOnePendingUpdate_)
        reporter()(SystemEventType::info,
            std::string("Setting atLeastOnePendingUpdate to true as device is frozen serverHasUpdate=")
                + push_detail::boolText(serverHasUpdate)
                + " videoHasExpired=" + push_detail::boolText(videoHasExpired));
    atLeastOnePendingUpdate_ = true;
    if (hasAskedDemodToUpdate_)
        return;
    auto unlock = [weak = std::weak_ptr<PushManager*>(self_)] {
        platform::DispatchQueue::main().async([weak] {
            if (const auto self = weak.lock())
                (*self)->askDemodToUnlock();
        });
    };
    if (collaborators_.flushAnalyticsLogs)
        collaborators_.flushAnalyticsLogs(std::move(unlock));
    else
        QVALogManager::shared()->flushAnalyticsLogs(std::move(unlock));
}

void PushManager::askDemodToUnlock()
{
    reporter()(SystemEventType::info, "Asking demod to unlock because there is an update to apply.");
    demod()->sendUpdateRequest([weak = std::weak_ptr<PushManager*>(self_), report = reporter()](
                                   bool success, std::optional<ZudStoreDemoManagerError> error) {
        // The answer comes on the bridge's queue; the flags belong to the main thread.
        platform::DispatchQueue::main().async([weak, report, success, error] {
            if (error) {
                report(SystemEventType::error,
                    "PushManager - There was an error trying to unfreeze the device: " + description(*error));
                return;
            }
            if (const auto self = weak.lock(); self && success)
                (*self)->hasAskedDemodToUpdate_ = true;
        });
    });
}

void PushManager::requestUpdateWindowIfUnlocked()
{
    if (pendingUpdates_.empty() || isFrozen())
        return;
    reporter()(
        SystemEventType::info, "There are updates to apply and device is unlocked. Asking demod to start an update.");
    demod()->sendUpdateRequest([weak = std::weak_ptr<PushManager*>(self_), report = reporter()](
                                   bool success, std::optional<ZudStoreDemoManagerError> error) {
        platform::DispatchQueue::main().async([weak, report, success, error] {
            if (error) {
                report(SystemEventType::error, "Demod sendUpdateRequest failed: " + description(*error));
                return;
            }
            if (!success)
                return;
            report(SystemEventType::info, "Demod sendUpdateRequest returned success. Now starting the heartbeat.");
            if (const auto self = weak.lock())
                (*self)->demod()->startSendingHeartbeat();
        });
    });
}

void PushManager::freeze()
{
    reporter()(
        SystemEventType::info, "Telling demod that our update is complete and it may now lock/freeze the device.");
    atLeastOnePendingUpdate_ = false;
    // The next difference found while frozen asks for an unlock again.
    hasAskedDemodToUpdate_ = false;
    demod()->sendUpdateCompleteRequest(
        [report = reporter()](bool success, std::optional<ZudStoreDemoManagerError> error) {
            if (success && !error)
                return;
            report(SystemEventType::error,
                "PushManager: There was an error trying to freeze device - " + (error ? description(*error) : "nil"));
        });
}

} // namespace vitrane::app
