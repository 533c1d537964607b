#include "app/updates/PushManager.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <utility>

#include "app/configuration/Configuration.h"
#include "app/daemon/QVADemodManager.h"
#include "app/folders/AppFolder.h"
#include "app/folders/PackageFolderRecovery.h"
#include "app/ports/DeviceMode.h"
#include "app/ports/LifecycleContext.h"
#include "app/ports/LifecyclePorts.h"
#include "app/server/DeviceEndpoints.h"
#include "app/session/Session.h"
#include "app/updates/PushManagerSupport.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/backend/QVXHeader.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/dispatch/MainQueueTask.h"
#include "platform/time/Clock.h"

namespace vitrane::app {

namespace push_detail {

using foundation::logging::SystemLog;

void writeUpdatesLog(SystemLog::Type type, const std::string& text)
{
    const auto log = SystemLog::current();
    const auto handle = log->handle(PushManager::logSubsystem, PushManager::logCategory);
    if (handle && log->isEnabled(*handle, type))
        log->write(*handle, type, text);
}

void Reporter::operator()(vitrane::ui::SystemEventType type, const std::string& event, const std::string& line) const
{
    logLine(type == vitrane::ui::SystemEventType::error ? SystemLog::Type::error : SystemLog::Type::defaultType, line);
    vitrane::ui::SystemEventManager::shared()->send(type, event);
}

void Reporter::operator()(vitrane::ui::SystemEventType type, const std::string& text) const
{
    (*this)(type, text, text);
}

void Reporter::logLine(SystemLog::Type type, const std::string& text) const
{
    if (writesLog)
        writeUpdatesLog(type, text);
}

} // namespace push_detail

namespace {

using foundation::logging::Log;
using foundation::network::RequestResult;
using push_detail::boolText;
using vitrane::ui::SystemEventType;

constexpr std::string_view maximumUpdateDelayKey = "MaximumUpdateDelayTimeInterval";
constexpr std::int64_t defaultMaximumUpdateDelay = 900;

std::uint64_t systemRandomBelow(std::uint64_t bound)
{
    static std::mutex mutex;
    static std::random_device device;
    const std::lock_guard lock(mutex);
    // uniform_int_distribution rejects out-of-range draws: no modulo bias.
    return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(device);
}

bool contains(const std::vector<ContentAssetID>& assets, ContentAssetID asset)
{
    return std::ranges::find(assets, asset) != assets.end();
}

void removeFirst(std::vector<ContentAssetID>& assets, ContentAssetID asset)
{
    if (const auto found = std::ranges::find(assets, asset); found != assets.end())
        assets.erase(found);
}

} // namespace

PushManager::PushManager(Collaborators collaborators, Differences differences)
    : collaborators_(std::move(collaborators))
    , differences_(differences)
    , contentStatusManager_(collaborators_.session, collaborators_.networkManager)
    , self_(std::make_shared<PushManager*>(this))
{
    if (!collaborators_.randomBelow)
        collaborators_.randomBelow = systemRandomBelow;
}

PushManager::~PushManager()
{
    self_.reset();
    if (autoLockTimer_)
        autoLockTimer_->cancel();
    if (autoUpdateTimer_)
        autoUpdateTimer_->cancel();
}

std::shared_ptr<LifecycleContext> PushManager::lifecycle() const
{
    return collaborators_.lifecycle.lock();
}

bool PushManager::isNormalMode() const
{
    const auto owner = lifecycle();
    return owner && owner->mode().isNormalMode();
}

bool PushManager::isQuickViewInProgress() const
{
    const auto owner = lifecycle();
    return owner && owner->mode().isQuickViewInProgress();
}

StoreStatusMode PushManager::storeStatusMode() const
{
    return collaborators_.storeStatusMode ? collaborators_.storeStatusMode() : StoreStatusMode::normal;
}

std::filesystem::path PushManager::packagesFolder() const
{
    return collaborators_.packagesFolder ? collaborators_.packagesFolder() : vitraneURL(AppFolder::packages);
}

std::shared_ptr<DemodInterface> PushManager::demod()
{
    if (!collaborators_.demod)
        collaborators_.demod = QVADemodManager::sharedManager();
    return collaborators_.demod;
}

bool PushManager::isFrozen()
{
    return demod()->isFrozen();
}

std::string PushManager::kindName(ContentAssetID asset) const
{
    return std::string(differences_.namesKindsByCaseName ? caseName(asset) : rawValue(asset));
}

push_detail::Reporter PushManager::reporter() const
{
    return push_detail::Reporter{differences_.writesUpdatesLog};
}

std::unique_ptr<platform::DispatchSourceTimer> PushManager::makeTimer(double seconds, void (PushManager::*action)())
{
    auto timer = std::make_unique<platform::DispatchSourceTimer>(platform::DispatchQueue::main());
    timer->setEventHandler([weak = std::weak_ptr<PushManager*>(self_), action] {
        if (const auto self = weak.lock())
            ((*self)->*action)();
    });
    timer->schedule(platform::DispatchTime::now()
        + std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
    timer->resume();
    return timer;
}

// --- The content check.

void PushManager::verifyContentStatus()
{
    const auto owner = lifecycle();
    if (owner && owner->mode().isBuilderPreviewMode())
        return;
    const auto& defaults = collaborators_.session->userDefaults();
    if (defaults && defaults->boolForKey("isPreviewingPackage"))
        return;
    if (!isNormalMode() && !isQuickViewInProgress()) {
        vitrane::ui::SystemEventManager::shared()->send(SystemEventType::error,
            std::string("Verify status canceled. isNormalMode - ") + boolText(isNormalMode())
                + ", isQuickViewInProgress - " + boolText(isQuickViewInProgress()));
        return;
    }
    if (collaborators_.checkPendingUploads)
        collaborators_.checkPendingUploads();
    deleteExpiredVideosIfNeeded();
    contentStatusManager_.fetchContentStatus(
        [weak = std::weak_ptr<PushManager*>(self_)](ContentStatusManager::Outcome outcome) {
            if (const auto self = weak.lock())
                (*self)->handleContentStatus(outcome);
        });
}

void PushManager::deleteExpiredVideosIfNeeded()
{
    if (differences_.keepsExpiredVideosWhileFrozen && isFrozen())
        return;
    if (storeStatusMode() == StoreStatusMode::normal)
        return;
    const auto expiry = collaborators_.session->attractLoopExpiryTimestamp();
    if (!expiry)
        return;
    const double now = std::chrono::duration<double>(platform::Clock::current().now().time_since_epoch()).count();
    if (!(now > static_cast<double>(*expiry)))
        return;
    reporter()(SystemEventType::info, "Deleting expired current videos");
    if (collaborators_.videoManager)
        collaborators_.videoManager->deleteZMMVideos();
}

void PushManager::handleContentStatus(const ContentStatusManager::Outcome& outcome)
{
    if (outcome.isFailure()) {
        reporter()(SystemEventType::error, "PushManager - Fetch status failed: " + outcome.error().description());
        return;
    }
    const auto& status = outcome.value();
    const auto assets = filterDifferingAssets(status.differingAssets);
    const auto& session = *collaborators_.session;
    const bool hasPlacement = (session.userDefaults() && session.userDefaults()->stringForKey("selectedPlanogramID"))
        || session.bootstrappedVitraneBundlePosition().has_value();
    bool anyNew = false;
    for (const auto& [asset, token] : status.serverStatus) {
        const bool differs = contains(assets, asset);
        if (differs && (asset != ContentAssetID::package || hasPlacement))
            recordPending(asset, token, anyNew);
        else
            Log::debug("Unknown content status - " + std::string(rawValue(asset)) + " : " + token);
    }
    if (anyNew)
        schedulePendingUpdates();
    if (differences_.followsComputerLock) {
        requestUnlockIfFrozen(!status.differingAssets.empty());
        requestUpdateWindowIfUnlocked();
        // Kinds applied while the computer was frozen, or whose report failed, are reported now.
        if (!pendingPostTokens_.empty() && !isFrozen())
            postPendingContentStatuses();
    }
}

void PushManager::recordPending(ContentAssetID asset, const std::string& token, bool& anyNew)
{
    if (!pendingUpdates_.contains(asset))
        anyNew = true;
    pendingUpdates_[asset] = token;
}

std::vector<ContentAssetID> PushManager::filterDifferingAssets(std::vector<ContentAssetID> assets) const
{
    if (contains(assets, ContentAssetID::package))
        removeIfBlockedDuringStoreHours(ContentAssetID::package, assets);
    if (contains(assets, ContentAssetID::video))
        removeIfBlockedDuringStoreHours(ContentAssetID::video, assets);
    if (contains(assets, ContentAssetID::package) || contains(assets, ContentAssetID::video))
        removeFirst(assets, ContentAssetID::pricing);
    return assets;
}

void PushManager::removeIfBlockedDuringStoreHours(ContentAssetID asset, std::vector<ContentAssetID>& assets) const
{
    std::string_view key;
    if (asset == ContentAssetID::package)
        key = "ShouldBlockDownloadingContentDuringStoreHours";
    else if (asset == ContentAssetID::video)
        key = "ShouldBlockDownloadingVideoDuringStoreHours";
    else
        return;
    const bool block = collaborators_.configuration ? collaborators_.configuration->boolean(key, true) : true;
    if (!block || storeStatusMode() != StoreStatusMode::normal)
        return;
    removeFirst(assets, asset);
    reporter()(SystemEventType::info, "Blocking download of " + std::string(rawValue(asset)) + " during store hours");
}

void PushManager::schedulePendingUpdates()
{
    if (platform::runOnMainLater(platform::weakTask(
            std::weak_ptr<PushManager*>(self_), [](PushManager* self) { self->schedulePendingUpdates(); })))
        return;
    auto maximum = collaborators_.configuration
        ? collaborators_.configuration->integer(maximumUpdateDelayKey, defaultMaximumUpdateDelay)
        : defaultMaximumUpdateDelay;
    // A maximum of 0 or below leaves no whole second to draw from: the update runs at once.
    if (maximum < 1)
        maximum = 1;
    const auto delay = collaborators_.randomBelow(static_cast<std::uint64_t>(maximum));
    lastScheduledDelay_ = delay;
    if (autoUpdateTimer_)
        autoUpdateTimer_->cancel();
    autoUpdateTimer_ = makeTimer(static_cast<double>(delay), &PushManager::autoUpdateTimerFired);
    reporter()(SystemEventType::info, "Pending updates delayed for " + std::to_string(delay) + ".0 seconds");
    collaborators_.session->setPendingUpdateDate(platform::Clock::current().now() + std::chrono::seconds(delay));
}

void PushManager::autoUpdateTimerFired()
{
    autoUpdateTimer_.reset();
    processPendingUpdates();
}

void PushManager::sendPushToken()
{
    const auto& token = collaborators_.session->pushNotificationDeviceToken;
    if (!token || !collaborators_.networkManager) {
        Log::info("No push token to send to the server.");
        return;
    }
    Log::debug("Sending push token to server: " + *token);
    collaborators_.networkManager->request(endpoints::compareRegister(*token),
        vitrane::core::networkResponseHandlerQueue(), true, nullptr, [token = *token](RequestResult result) {
            if (result.isSuccess()) {
                Log::debug("The push token " + token + " successfully sent to server.");
                return;
            }
            const auto& error = result.error();
            auto& events = *vitrane::ui::SystemEventManager::shared();
            if (error.kind() != foundation::network::TolvarNetworkError::Kind::statusCode) {
                std::string transaction;
                if (error.response() && error.response()->request())
                    transaction
                        = error.response()->request()->value(vitrane::core::QVXHeader::transactionID).value_or("");
                events.send(SystemEventType::error, "Push token registration failed: TXN ID: " + transaction);
            }
            events.send(SystemEventType::error, "Push token registration failed: " + error.description());
        });
}

void PushManager::packageFlipDidFinish(bool swapped)
{
    if (!swapped && tokenBeforeStagedPackage_) {
        // The staged package never became the shown one: the device and the server must not
        // believe it installed.
        auto& map = *collaborators_.session->localContentStatusMap();
        if (*tokenBeforeStagedPackage_)
            map.set(ContentAssetID::package, **tokenBeforeStagedPackage_);
        else
            map.remove(ContentAssetID::package);
        if (const auto& defaults = collaborators_.session->userDefaults())
            map.save(*defaults, std::string(ContentStatusMap::defaultsKey));
        pendingPostTokens_.erase(ContentAssetID::package);
    }
    if (!swapped) {
        // The refused package must not wait in staging either: the next start would swap it in
        // while the map names the package shown. The next check fetches it again.
        if (auto error = removeStaging(packagesFolder().parent_path() / subPath(AppFolder::packagesStaging)))
            Log::error("The staging folder could not be removed: " + error.message());
    }
    tokenBeforeStagedPackage_.reset();
    pendingUpdates_.erase(ContentAssetID::package);
    startAutoLockTimer();
}

void PushManager::dropPending(ContentAssetID asset)
{
    pendingUpdates_.erase(asset);
}

} // namespace vitrane::app
