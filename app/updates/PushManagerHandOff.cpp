// The quiet period after the last update, the hand-off of the application's data to the daemon's
// persistent storage and the report of the applied notify UUIDs to the server.
#include <algorithm>
#include <chrono>
#include <utility>

#include "app/configuration/Configuration.h"
#include "app/configuration/PropertyList.h"
#include "app/daemon/DemodInterface.h"
#include "app/server/DeviceEndpoints.h"
#include "app/session/Session.h"
#include "app/updates/PushManager.h"
#include "app/updates/PushManagerSupport.h"
#include "content/backend/NetworkRequestManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/support/AtomicFile.h"

namespace vitrane::app {

namespace {

using foundation::logging::SystemLog;
using foundation::network::RequestResult;
using foundation::network::TolvarNetworkError;
using push_detail::report;
using push_detail::writeUpdatesLog;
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
        const auto sinceEpoch
            = std::chrono::duration_cast<std::chrono::microseconds>(value.date()->time_since_epoch()) - propertyListEpoch;
        auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
        return PropertyListDate{static_cast<std::int32_t>(seconds.count()),
            static_cast<std::int32_t>((sinceEpoch - seconds).count())};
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
    if (!platform::DispatchQueue::isMainThread()) {
        platform::DispatchQueue::main().async([weak = std::weak_ptr<PushManager*>(self_)] {
            if (const auto self = weak.lock())
                (*self)->startAutoLockTimer();
        });
        return;
    }
    if (!pendingUpdates_.empty())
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
    persistDataOnSARVO();
}

void PushManager::persistDataOnSARVO()
{
    report(SystemEventType::info,
        "Telling demod that our update is complete and it may now save app data to the SARVO persistent storage.");
    persistUserDefaults();
    // The daemon answers synchronously over the bus: off the main thread.
    platform::DispatchQueue::global().async([weak = std::weak_ptr<PushManager*>(self_), demod = demod()] {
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
    report(SystemEventType::error,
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
        true, nullptr, [weak = std::weak_ptr<PushManager*>(self_), asset, notifyUUID](RequestResult result) {
            const std::string raw(rawValue(asset));
            if (result.isSuccess()) {
                report(SystemEventType::info, "The push content tokens for " + raw + " match at server: " + notifyUUID);
                // A newer token applied meanwhile stays to be reported.
                if (const auto self = weak.lock()) {
                    auto& tokens = (*self)->pendingPostTokens_;
                    if (const auto found = tokens.find(asset); found != tokens.end() && found->second == notifyUUID)
                        tokens.erase(found);
                }
                return;
            }
            if (result.error().kind() == TolvarNetworkError::Kind::statusCode)
                writeUpdatesLog(SystemLog::Type::error, "Posting device status failed: " + result.error().description());
            report(SystemEventType::error,
                "The push content tokens for " + raw + " does not match at server: " + notifyUUID);
        });
}

} // namespace vitrane::app
