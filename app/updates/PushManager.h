#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ports/BasePushManager.h"
#include "app/session/ContentStatusMap.h"
#include "app/store/StoreStatusMode.h"
#include "app/updates/ContentStatusManager.h"
#include "content/dataservices/Store.h"
#include "foundation/sequencing/TaskOutcome.h"

namespace platform {
class DispatchSourceTimer;
class UserDefaults;
} // namespace platform

namespace vitrane::core {
class NetworkRequestManager;
class Package;
} // namespace vitrane::core

namespace vitrane::app {

namespace push_detail {
struct Reporter;
} // namespace push_detail

class Configuration;
class DemodInterface;
class LifecycleContext;
class LifecycleVideos;
class PricingManager;
class RegistrationManager;
class Session;
class StoreManager;
class VideoDownloadManager;

// Keeps the content of the unit current (LegacyPushManager is its form for stores that freeze
// their computers between update windows; Differences lists what sets the two apart). Here, a unit
// whose data the device-management daemon preserves: asks
// the server which content changed, records the changes as pending updates, applies them after a
// random delay, and a quiet period after the last one hands the application's data to the
// daemon's persistent storage and reports the applied notify UUIDs to the server.
//
// Used on the main thread only: every answer that arrives elsewhere hops to the main queue before
// it touches the maps, the flags or the session, so nothing here needs a lock. Timers run on
// platform::Clock. Every line goes to the system events and, here but not in the legacy form, to
// the system log (subsystem "com.vastel.ozt.VitraneApp", category "Updates").
class PushManager : public BasePushManager {
public:
    using Map = ContentStatusMap::Map;

    // What sets the two kinds of store apart; everything else is the same code. A store whose
    // data the daemon preserves (persistentStore) reports the applied kinds after the quiet period;
    // one whose computers are frozen between update windows (legacyStore) follows the lock.
    struct Differences {
        // Lines of its own in the system log, category "Updates".
        bool writesUpdatesLog = true;
        // The expired videos stay while the computer is frozen.
        bool keepsExpiredVideosWhileFrozen = false;
        // After each check: an unlock asked while frozen, an update window (and the heartbeat)
        // while unlocked.
        bool followsComputerLock = false;
        // Each applied kind is reported at once (held while frozen) and a report that succeeds
        // starts the quiet period; otherwise the tokens wait for the hand-off.
        bool reportsAtOnce = false;
        // Device-status lines name the kind by its case name ("package"), not its raw value.
        bool namesKindsByCaseName = false;
        // The quiet period ends in freeze (and never starts while frozen), not in the hand-off of
        // the application's data.
        bool quietPeriodFreezes = false;

        static Differences persistentStore() { return {}; }
        static Differences legacyStore() { return {false, true, true, true, true, true}; }
    };

    // What the manager reaches. The lifecycle gives the flags; the rest are hooks the application
    // binds to its managers (each left empty does nothing, as noted).
    struct Collaborators {
        // Held weakly: the lifecycle owns the manager. Its mode is read (builder preview, normal,
        // quick view) and told of a prepared package and of updated prices.
        std::weak_ptr<LifecycleContext> lifecycle;
        std::shared_ptr<Session> session;
        std::shared_ptr<Configuration> configuration;
        std::shared_ptr<vitrane::core::NetworkRequestManager> networkManager;
        // Stages package updates (downloadAndInstallPackageUpdate).
        std::shared_ptr<RegistrationManager> registrationManager;
        // The daemon bridge; QVADemodManager::sharedManager() when null.
        std::shared_ptr<DemodInterface> demod;
        // The push form of the video download (installs what it downloads).
        std::shared_ptr<VideoDownloadManager> videoDownloadManager;
        // Deletes the current videos once they expired.
        std::shared_ptr<LifecycleVideos> videoManager;
        // The store-status manager's mode; normal when not bound.
        std::function<StoreStatusMode()> storeStatusMode;
        // The store-status manager's saveStoreHours (writes "storeHours.json" and applies them).
        std::function<void(const vitrane::core::Store::StoreHours&)> saveStoreHours;
        // Whether the content controller shows the screensaver.
        std::function<bool()> isScreenSaverShowing;
        // The package of the root view controller's current document; null without one. The
        // lifecycle's root view controller when not bound.
        std::function<std::shared_ptr<vitrane::core::Package>()> currentPackage;
        // Retries the interrupted log uploads at the start of every check.
        std::function<void()> checkPendingUploads;
        // The packages folder of the application folders ("user-defaults.bin", "pricing.json").
        std::function<std::filesystem::path()> packagesFolder;
        // A uniform whole number in [0, bound); the system's random source when not given.
        std::function<std::uint64_t(std::uint64_t bound)> randomBelow;
        // Makes the store manager of a store-hours update; one over networkManager when not given.
        std::function<std::shared_ptr<StoreManager>()> makeStoreManager;
        // Flushes the analytics log files; the completion runs on the main queue 30 s later. The
        // shared log manager's when not bound. Used by the frozen path only.
        std::function<void(std::function<void()>)> flushAnalyticsLogs;
    };

    explicit PushManager(Collaborators collaborators, Differences differences = Differences::persistentStore());
    ~PushManager() override;
    PushManager(const PushManager&) = delete;
    PushManager& operator=(const PushManager&) = delete;

    // The log category and file of this manager.
    static constexpr std::string_view logSubsystem = "com.vastel.ozt.VitraneApp";
    static constexpr std::string_view logCategory = "Updates";
    static constexpr std::string_view userDefaultsFileName = "user-defaults.bin";

    // --- The content check.
    void verifyContentStatus() override;
    void sendPushToken() override;
    // Ends the package's pending entry. After a failed swap the package is undone: the previous
    // notify UUID goes back into the device's map and the package leaves the tokens to report, so
    // the next check fetches it again.
    void packageFlipDidFinish(bool swapped) override;

    void deleteExpiredVideosIfNeeded();
    void handleContentStatus(const ContentStatusManager::Outcome& outcome);
    // Drops the kinds blocked during store hours; pricing goes when a package or video stays.
    std::vector<ContentAssetID> filterDifferingAssets(std::vector<ContentAssetID> assets) const;
    void removeIfBlockedDuringStoreHours(ContentAssetID asset, std::vector<ContentAssetID>& assets) const;
    // Arms the timer of processPendingUpdates after a random whole number of seconds below
    // "MaximumUpdateDelayTimeInterval" (900; a maximum below 1 counts as 1).
    void schedulePendingUpdates();

    // --- Applying the pending updates.
    void processPendingUpdates();
    void updatePackage(const std::string& notifyUUID, ContentAssetID asset);
    void updatePricing(const std::string& notifyUUID, ContentAssetID asset);
    // The pricing request for the package, its saving and (when it cannot wait) its application.
    void forcePricingUpdate(const std::shared_ptr<vitrane::core::Package>& package, const std::string& notifyUUID,
        std::function<void(bool)> completion);
    void updateStoreHours(const std::string& notifyUUID, ContentAssetID asset);
    void fetchConfiguration(const std::string& notifyUUID, ContentAssetID asset);
    void updateVideos(const std::string& notifyUUID, ContentAssetID asset);
    void completeUpdate(const std::string& notifyUUID, ContentAssetID asset);

    // --- The quiet period and the hand-off.
    // (Re)starts the quiet period ("AutoLockTimeoutInterval", 1800 s) when nothing is pending.
    void startAutoLockTimer();
    void persistDataOnSARVO();
    // Writes the standard suite's stored keys, credentials left out, as an XML property list to
    // "user-defaults.bin" in the packages folder (atomically). False after the error lines.
    bool persistUserDefaults();
    // One device-status request per token waiting to be reported; a token leaves the list only
    // after its 2xx answer.
    void postPendingContentStatuses();

    // --- Following the computer's lock (legacy stores).
    // While frozen with something to do, flushes the analytics log and 30 s later asks the daemon
    // to unlock, unless an unlock was granted since the last freeze.
    void requestUnlockIfFrozen(bool serverHasUpdate);
    void askDemodToUnlock();
    // While unlocked with updates pending, asks the daemon for an update window and on success
    // starts the heartbeat.
    void requestUpdateWindowIfUnlocked();
    // The end of the quiet period: the daemon may lock the computer again.
    void freeze();
    bool atLeastOnePendingUpdate() const { return atLeastOnePendingUpdate_; }
    bool hasAskedDemodToUpdate() const { return hasAskedDemodToUpdate_; }

    // The standard defaults keys never written to "user-defaults.bin".
    static const std::vector<std::string>& credentialKeys();

    const Map& pendingUpdates() const { return pendingUpdates_; }
    const Map& pendingPostTokens() const { return pendingPostTokens_; }
    // The delay of the last schedule, in whole seconds.
    std::optional<std::uint64_t> lastScheduledDelay() const { return lastScheduledDelay_; }
    bool isAutoLockTimerRunning() const { return autoLockTimer_ != nullptr; }
    bool isAutoUpdateTimerRunning() const { return autoUpdateTimer_ != nullptr; }

private:
    std::shared_ptr<LifecycleContext> lifecycle() const;
    bool isNormalMode() const;
    bool isQuickViewInProgress() const;
    StoreStatusMode storeStatusMode() const;
    std::filesystem::path packagesFolder() const;
    std::shared_ptr<DemodInterface> demod();
    void recordPending(ContentAssetID asset, const std::string& token, bool& anyNew);
    void dropPending(ContentAssetID asset);
    // A one-shot timer on the main queue that calls the action on this manager while it lives.
    std::unique_ptr<platform::DispatchSourceTimer> makeTimer(double seconds, void (PushManager::*action)());
    void autoUpdateTimerFired();
    void autoLockTimerFired();
    void postContentStatus(ContentAssetID asset, const std::string& notifyUUID);

    bool isFrozen();
    std::string kindName(ContentAssetID asset) const;
    // Where this manager's messages go (its log lines as the differences say).
    push_detail::Reporter reporter() const;

    Collaborators collaborators_;
    Differences differences_;
    ContentStatusManager contentStatusManager_;
    Map pendingUpdates_;
    Map pendingPostTokens_;
    // The device's package token before a staged package was recorded, to restore after a failed
    // swap; nothing while no package is staged (nullopt inside: the device had none).
    std::optional<std::optional<std::string>> tokenBeforeStagedPackage_;
    std::unique_ptr<platform::DispatchSourceTimer> autoLockTimer_;
    std::unique_ptr<platform::DispatchSourceTimer> autoUpdateTimer_;
    std::optional<std::uint64_t> lastScheduledDelay_;
    // Set by the frozen path, cleared by freeze.
    bool atLeastOnePendingUpdate_ = false;
    // An unlock asked for while frozen was granted; cleared by freeze, so the next window is asked.
    bool hasAskedDemodToUpdate_ = false;
    // Held weakly by timers and answers; gone with the manager.
    std::shared_ptr<PushManager*> self_;
};

} // namespace vitrane::app
