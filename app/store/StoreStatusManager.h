#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ports/LifecyclePorts.h"
#include "app/store/StoreStatusMode.h"
#include "content/dataservices/ConfigurationProfile.h"
#include "content/dataservices/StoreHours.h"
#include "platform/notifications/NotificationCenter.h"

namespace platform {
class DispatchSourceTimer;
class UserDefaults;
} // namespace platform

namespace vitrane::core {
class Package;
}

namespace vitrane::app {

class BasePushManager;
class ConfigurationGetValueProtocol;
class ContentStatusMap;
class LifecycleContext;

// The idle detector the store-status manager makes and owns: it runs the manager's idle-started
// handler when the system's idle time reaches the time-out (and again every time-out period while
// the device stays idle), and the idle-ended handler at the next input.
class StoreStatusIdleDetector : public LifecycleIdleDevice {
public:
    // Seconds; the next periodic check uses a new value.
    virtual double idleTimeout() const = 0;
    virtual void setIdleTimeout(double seconds) = 0;
};

// What the screen shows as a whole, as far as the store modes choose it.
enum class StoreStatusDisplayState { screenSaver, landingContent, blackout, resetCountdownThenBlackout };

// The content controller's display state as the store modes drive it.
class StoreStatusContentController {
public:
    virtual ~StoreStatusContentController() = default;
    // Whether the display state is the screensaver.
    virtual bool isShowingScreenSaver() const = 0;
    // Sets the display state; `resetCountdownThenBlackout` is the reset countdown whose state
    // afterwards is the blackout.
    virtual void setDisplayState(StoreStatusDisplayState state) = 0;
    // Back to the landing state after input ended idleness.
    virtual void returnFromIdle() = 0;
};

// The root view controller's covers of the store modes and the package of its current document.
class StoreStatusRootView {
public:
    virtual ~StoreStatusRootView() = default;
    // Black cover; posts "QVA.blackoutModeDidBegin".
    virtual void beginBlackoutMode() = 0;
    // Quiet-hours cover.
    virtual void beginQuietMode() = 0;
    // Removes the cover; posts "QVA.normalModeDidBegin" when there was one.
    virtual void beginNormalMode() = 0;
    // The package of the current document; null while none is open.
    virtual std::shared_ptr<vitrane::core::Package> currentPackage() = 0;
};

// Decides from the store's opening hours and the configuration whether the device is in normal
// mode, quiet hours or blackout, and puts the screen into that mode; owns the idle detector and
// its time-out (shortened so that the moment normal mode begins before opening, or blackout
// after closing, falls on the right second); runs the one-shot content-check timer that asks the
// push manager for the server's content status every few minutes.
//
// There is no timer for opening and closing: the mode is re-evaluated when the device turns idle,
// when the store hours are validated (blackout and quiet hours then declare the device idle at
// once) and when somebody touches the device: quiet hours then give way to normal mode until the
// next idleness, blackout only once the hours say it is over. Blackout never shows the
// screensaver.
//
// Main thread only. Made shared (make()): the timer, the observers and the idle handlers hold it
// weakly.
class StoreStatusManager : public LifecycleStoreStatus, public std::enable_shared_from_this<StoreStatusManager> {
public:
    using StatusMode = StoreStatusMode;
    using IdleDetectorFactory = std::function<std::unique_ptr<StoreStatusIdleDetector>(
        double timeout, std::function<void()> idleStarted, std::function<void()> idleEnded)>;

    // Standard-defaults keys.
    static constexpr std::string_view isPreviewingPackageKey = "isPreviewingPackage";
    static constexpr std::string_view debugAppIdleTimeoutKey = "debugAppIdleTimeout";
    // The local content status a store-hours asset gets when today has no entry.
    static constexpr std::string_view badAssetToken = "bad_asset";
    // The idle time-out that makes the idle handler run again soon while a fresh launch has not
    // shown its content yet.
    static constexpr double freshLaunchIdleTimeout = 0.5;
    // While a day-change refresh leaves the stored day behind the clock (the last hour of a
    // 25-hour day, or a day without an entry whose file stays), it is tried again this often.
    static constexpr double staleDayRetryInterval = 60;

    struct Collaborators {
        // Read on every use (typed reads; dotted keys are paths).
        std::shared_ptr<const ConfigurationGetValueProtocol> configuration;
        // The installed configuration profiles; nothing until known.
        std::function<std::optional<std::vector<vitrane::core::ConfigurationProfile>>()> installedProfiles;
        // The standard defaults ("isPreviewingPackage", "debugAppIdleTimeout").
        std::shared_ptr<platform::UserDefaults> userDefaults;
        // The folder of "storeHours.json".
        std::function<std::filesystem::path()> packagesFolder;
        std::function<std::optional<std::filesystem::path>()> installedPackageURL;

        // The session.
        std::function<bool()> hasBootstrappedStore;
        std::function<bool()> hasDeviceSharedSecret;
        std::function<std::shared_ptr<ContentStatusMap>()> localContentStatusMap;

        // The lifecycle's flags and its pending-content step (calls its completion once, on the
        // main queue).
        std::function<bool()> isBuilderPreviewMode;
        std::function<bool()> isNormalMode;
        std::function<bool()> isQuickViewInProgress;
        std::function<bool()> isFreshLaunch;
        std::function<bool()> isReconfigureInProgress;
        std::function<void(std::function<void()> completion)> applyPendingContent;
        // The application delegate's flag of an idleness the system asked for.
        std::function<bool()> invokedIdleBySystem;
        std::function<void()> clearInvokedIdleBySystem;
        std::function<std::shared_ptr<BasePushManager>()> pushManager;

        std::shared_ptr<StoreStatusContentController> contentController;
        std::shared_ptr<StoreStatusRootView> rootViewController;
        // The package of the window manager's document (whose timer settings decide whether the
        // screensaver follows idleness); the root view's current package when not given.
        std::function<std::shared_ptr<vitrane::core::Package>()> shownPackage;
        // Makes the idle detector; none is made when not given.
        IdleDetectorFactory makeIdleDetector;
        // A whole number drawn uniformly from 0 to the bound, both included; a random device's
        // when not given.
        std::function<std::int64_t(std::int64_t upperBound)> randomWhole;
    };

    // The lifecycle's configuration, session, flags, pending-content step and push manager (held
    // weakly), with the application's folders; the rest stays to be given.
    static Collaborators lifecycleCollaborators(const std::shared_ptr<LifecycleContext>& lifecycle);

    // Sets the fields, the idle time-out and the idle detector, arms the first content check
    // ("verifyContentTimerInterval" plus 60 to 239 seconds) and starts observing
    // "QVA.configurationDidChange" and the accessibility focus notifications.
    static std::shared_ptr<StoreStatusManager> make(Collaborators collaborators);
    ~StoreStatusManager() override;
    StoreStatusManager(const StoreStatusManager&) = delete;
    StoreStatusManager& operator=(const StoreStatusManager&) = delete;

    // --- The port of the lifecycle.

    // Writes "storeHours.json" atomically (an error event when that fails), then refreshes (on the
    // main queue when called from another thread).
    void saveStoreHours(const vitrane::core::Store::StoreHours& hours) override;
    LifecycleIdleDevice* idleDeviceManager() override { return idleDeviceManager_.get(); }

    // --- Store hours and modes.

    // Without a bootstrapped store: nothing. Else reads "storeHours.json" and validates the
    // timers; a missing or unreadable file sends an error event and changes nothing.
    void refreshStoreHours() override;
    // Today's times from today's entry (none: the file is removed, the store-hours asset marked
    // "bad_asset", the day closed); blackout or quiet hours declare the device idle at once.
    void validateStoreTimers();
    // The store number is one of "QuietHoursStoreNumbers".
    bool isQuietHoursStore() const;
    bool isBlackoutTime();
    bool isQuietHoursTime();
    // The mode the clock gives; a change is applied to the screen; then the idle time-out.
    void updateStatusMode();
    // Puts the screen into the current mode.
    void applyStatusMode();
    // The application time-out, shortened to the time left until normal mode begins before
    // opening or blackout begins after closing; handed to the idle detector.
    void updateIdleTimeout();
    // Runs when the root view controller's current document changes (package null: none): the
    // package's application time-out, else "ApplicationTimeoutInSeconds"; the developers'
    // "debugAppIdleTimeout" override.
    void currentDocumentDidChange(const std::shared_ptr<vitrane::core::Package>& package);

    // --- The content check.

    // (Re)arms the one-shot check after "verifyContentTimerInterval" plus the delay; from another
    // thread it is moved to the main queue.
    void startVerifyContentStatusTimer(std::int64_t additionalDelay);
    void verifyContentStatusTimerFired();
    // The pending check's delay from now; nothing when none is armed.
    std::optional<double> secondsUntilContentCheck() const;

    // --- Handlers.

    void handleApplicationDidChangeConfigurationNotification();
    void accessibilityFocusChanged();
    void idlenessDidBegin();
    void idlenessDidEnd();

    // --- State, read by the push managers and the root view controller.

    StatusMode statusMode = StatusMode::normal;
    std::optional<std::int64_t> packageApplicationTimeout;
    std::optional<vitrane::core::Store::StoreHours> storeHours;
    bool hasOpenOperatingHoursToday = false;
    double nextDayMidnightTimeInterval = 0;
    double storeOpenTime = 0;
    double storeNormalBeforeOpenTime = 0;
    double storeCloseTime = 0;
    double storeBlackOutAfterCloseTime = 0;
    double storeQuietHourStartTime = 0;
    double storeQuietHourEndTime = 0;
    double applicationTimeoutInterval = 0;
    double currentTimeoutInterval = 0;

    StoreStatusIdleDetector* idleDetector() const { return idleDeviceManager_.get(); }

private:
    explicit StoreStatusManager(Collaborators collaborators);
    void start();

    // Seconds since 1970 by the clock in force.
    static double now();
    bool isPreviewingPackage() const;
    // The day-change refresh of the predicates and the validation.
    void refreshIfDayChanged();
    std::filesystem::path storeHoursFile() const;
    double configuredApplicationTimeout() const;
    std::shared_ptr<vitrane::core::Package> shownPackage() const;
    void stopVerifyContentStatusTimer();
    void finishIdlenessDidBegin();
    static bool flag(const std::function<bool()>& read) { return read && read(); }

    Collaborators collaborators_;
    std::unique_ptr<StoreStatusIdleDetector> idleDeviceManager_;
    std::unique_ptr<platform::DispatchSourceTimer> verifyContentStatusTimer_;
    double verifyContentStatusDeadline_ = 0; // uptime seconds of the armed check
    // When the day-change refresh is next due (seconds since 1970).
    double nextRefreshTime_ = 0;
    std::vector<platform::NotificationObserverToken> observers_;
};

} // namespace vitrane::app
