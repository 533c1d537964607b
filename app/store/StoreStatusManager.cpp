#include "app/store/StoreStatusManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <system_error>
#include <utility>

#include "app/configuration/Configuration.h"
#include "app/folders/AppFolder.h"
#include "app/ports/BasePushManager.h"
#include "app/ports/DeviceMode.h"
#include "app/ports/LifecycleContext.h"
#include "app/ports/LifecycleNotificationName.h"
#include "app/session/ContentStatusMap.h"
#include "app/session/Session.h"
#include "app/store/StoreHoursCalendar.h"
#include "app/store/StoreHoursFile.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "content/timers/TimerSettings.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/dispatch/MainQueueTask.h"
#include "platform/time/Clock.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::logging::Log;
using vitrane::core::Store;

namespace {

void sendEvent(vitrane::ui::SystemEventType type, std::string message)
{
    vitrane::ui::SystemEventManager::shared()->send(type, std::move(message));
}

std::string boolText(bool value)
{
    return value ? "true" : "false";
}

// A moment as whole seconds since 1970; a value without a whole-number form (infinite, not a
// number, out of range) as the number's own text.
std::string wholeSeconds(double seconds)
{
    if (std::isfinite(seconds) && std::fabs(seconds) < 9.0e18)
        return std::to_string(static_cast<std::int64_t>(seconds));
    std::ostringstream text;
    text << seconds;
    return text.str();
}

double uptimeSeconds()
{
    return std::chrono::duration<double>(platform::Clock::current().uptime()).count();
}

} // namespace

StoreStatusManager::Collaborators StoreStatusManager::lifecycleCollaborators(
    const std::shared_ptr<LifecycleContext>& lifecycle)
{
    Collaborators c;
    const std::weak_ptr<LifecycleContext> weak = lifecycle;
    const auto readFlag = [weak](bool (DeviceMode::*flag)() const) {
        return [weak, flag] {
            const auto strong = weak.lock();
            return strong && (strong->mode().*flag)();
        };
    };
    c.configuration = lifecycle->configuration();
    c.installedProfiles = [configuration = lifecycle->configuration()]() -> std::optional<Configuration::Profiles> {
        if (!configuration)
            return std::nullopt;
        return configuration->installedProfiles();
    };
    if (lifecycle->session())
        c.userDefaults = lifecycle->session()->userDefaults();
    c.packagesFolder = [] { return vitraneURL(AppFolder::packages, false); };
    c.installedPackageURL = [] { return installedPackageURL(); };
    c.hasBootstrappedStore = [weak] {
        const auto strong = weak.lock();
        return strong && strong->session() && strong->session()->bootstrappedStore().has_value();
    };
    c.hasDeviceSharedSecret = [weak] {
        const auto strong = weak.lock();
        return strong && strong->session() && strong->session()->deviceSharedSecretKey().has_value();
    };
    c.localContentStatusMap = [weak]() -> std::shared_ptr<ContentStatusMap> {
        const auto strong = weak.lock();
        if (!strong || !strong->session())
            return nullptr;
        return strong->session()->localContentStatusMap();
    };
    c.isBuilderPreviewMode = readFlag(&DeviceMode::isBuilderPreviewMode);
    c.isNormalMode = readFlag(&DeviceMode::isNormalMode);
    c.isQuickViewInProgress = readFlag(&DeviceMode::isQuickViewInProgress);
    c.isFreshLaunch = readFlag(&DeviceMode::isFreshLaunch);
    c.isReconfigureInProgress = readFlag(&DeviceMode::isReconfigureInProgress);
    c.applyPendingContent = [weak](std::function<void()> completion) {
        if (const auto strong = weak.lock())
            strong->applyPendingContent(std::move(completion));
        else if (completion)
            completion();
    };
    c.pushManager = [weak]() -> std::shared_ptr<BasePushManager> {
        const auto strong = weak.lock();
        return strong ? strong->pushManager() : nullptr;
    };
    return c;
}

std::shared_ptr<StoreStatusManager> StoreStatusManager::make(Collaborators collaborators)
{
    std::shared_ptr<StoreStatusManager> manager(new StoreStatusManager(std::move(collaborators)));
    manager->start();
    return manager;
}

StoreStatusManager::StoreStatusManager(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
{
    if (!collaborators_.randomWhole) {
        collaborators_.randomWhole
            = [engine = std::make_shared<std::mt19937_64>(std::random_device{}())](std::int64_t upperBound) {
                  return std::uniform_int_distribution<std::int64_t>(0, std::max<std::int64_t>(upperBound, 0))(*engine);
              };
    }
}

void StoreStatusManager::start()
{
    applicationTimeoutInterval = configuredApplicationTimeout();
    // No idle detector yet: only the time-out in force is set.
    updateIdleTimeout();

    if (collaborators_.makeIdleDetector) {
        const std::weak_ptr<StoreStatusManager> weak = weak_from_this();
        idleDeviceManager_ = collaborators_.makeIdleDetector(
            currentTimeoutInterval,
            [weak] {
                if (const auto self = weak.lock())
                    self->idlenessDidBegin();
            },
            [weak] {
                if (const auto self = weak.lock())
                    self->idlenessDidEnd();
            });
    }

    startVerifyContentStatusTimer(collaborators_.randomWhole(179) + 60);

    // Delivered on the main queue, where the manager's state lives, whatever thread posts.
    auto& center = platform::NotificationCenter::defaultCenter();
    const std::weak_ptr<StoreStatusManager> weak = weak_from_this();
    observers_.push_back(center.addObserver(std::string(LifecycleNotificationName::configurationDidChange), {},
        platform::DispatchQueue::main(), [weak](const platform::Notification&) {
            if (const auto self = weak.lock())
                self->handleApplicationDidChangeConfigurationNotification();
        }));
    for (const auto name : {LifecycleNotificationName::accessibilityElementFocus,
             LifecycleNotificationName::accessibilityElementDeFocus}) {
        observers_.push_back(center.addObserver(
            std::string(name), {}, platform::DispatchQueue::main(), [weak](const platform::Notification&) {
                if (const auto self = weak.lock())
                    self->accessibilityFocusChanged();
            }));
    }
}

StoreStatusManager::~StoreStatusManager()
{
    stopVerifyContentStatusTimer();
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const auto& token : observers_)
        center.removeObserver(token);
}

double StoreStatusManager::now()
{
    return std::chrono::duration<double>(platform::Clock::current().now().time_since_epoch()).count();
}

bool StoreStatusManager::isPreviewingPackage() const
{
    return collaborators_.userDefaults && collaborators_.userDefaults->boolForKey(std::string(isPreviewingPackageKey));
}

std::filesystem::path StoreStatusManager::storeHoursFile() const
{
    return StoreHoursFile::path(
        collaborators_.packagesFolder ? collaborators_.packagesFolder() : std::filesystem::path{});
}

double StoreStatusManager::configuredApplicationTimeout() const
{
    const auto& configuration = collaborators_.configuration;
    return configuration ? configuration->real(Configuration::Keys::applicationTimeoutInSeconds,
               Configuration::Keys::defaultApplicationTimeoutInSeconds)
                         : Configuration::Keys::defaultApplicationTimeoutInSeconds;
}

std::shared_ptr<vitrane::core::Package> StoreStatusManager::shownPackage() const
{
    if (collaborators_.shownPackage)
        return collaborators_.shownPackage();
    return collaborators_.rootViewController ? collaborators_.rootViewController->currentPackage() : nullptr;
}

// --- Store hours

void StoreStatusManager::saveStoreHours(const Store::StoreHours& hours)
{
    if (const auto error = StoreHoursFile::write(storeHoursFile(), hours))
        sendEvent(vitrane::ui::SystemEventType::error, "Save store hours error: " + error.message());
    // The file is written on the caller's thread; the refresh changes the manager's state, which
    // lives on the main thread.
    platform::runOnMain(
        platform::weakTask(weak_from_this(), [](StoreStatusManager& self) { self.refreshStoreHours(); }));
}

void StoreStatusManager::refreshStoreHours()
{
    if (!flag(collaborators_.hasBootstrappedStore))
        return;
    auto hours = StoreHoursFile::read(storeHoursFile());
    if (hours.isFailure()) {
        sendEvent(vitrane::ui::SystemEventType::error, "Refresh store hours error: " + hours.error());
        return;
    }
    storeHours = std::move(hours).value();
    validateStoreTimers();
}

void StoreStatusManager::refreshIfDayChanged()
{
    if (now() >= nextRefreshTime_ && now() >= nextDayMidnightTimeInterval)
        refreshStoreHours();
}

void StoreStatusManager::validateStoreTimers()
{
    std::optional<Store::Day> today;
    if (storeHours)
        today = day(*storeHours, platform::Clock::current().now());

    double midnight = 0;
    double start = 0;
    double end = 0;
    if (today) {
        midnight = today->midnightTimeInUTCSeconds;
        start = today->startTime;
        end = today->endTime;
    } else {
        std::error_code error;
        const auto file = storeHoursFile();
        // A missing file is no error: remove() reports it by returning false.
        std::filesystem::remove(file, error);
        if (error && error != std::errc::no_such_file_or_directory)
            sendEvent(vitrane::ui::SystemEventType::error,
                "StoreStatusManager: Error deleting file " + file.string() + ": " + error.message());
        // The next content check then finds the store hours different from the server's.
        if (const auto map = collaborators_.localContentStatusMap ? collaborators_.localContentStatusMap() : nullptr)
            map->set(ContentAssetID::storeHours, std::string(badAssetToken));
    }

    hasOpenOperatingHoursToday = !(start == 0 && end == 0);
    nextDayMidnightTimeInterval = midnight + 86400;
    // The day-change refresh is due at the next midnight. When the clock is already past it (the
    // 25th hour of the day the clocks go back, or a day without an entry), a refresh reads the same
    // day again: it is tried again a minute later rather than at every use, and never from within
    // this validation, which a refresh runs.
    const double moment = now();
    nextRefreshTime_
        = moment >= nextDayMidnightTimeInterval ? moment + staleDayRetryInterval : nextDayMidnightTimeInterval;

    const auto& configuration = collaborators_.configuration;
    const auto real = [&](std::string_view key, double fallback) {
        return configuration ? configuration->real(key, fallback) : fallback;
    };
    if (hasOpenOperatingHoursToday) {
        if (isQuietHoursStore()) {
            storeQuietHourStartTime
                = real(Configuration::Keys::quietHoursStartTime, Configuration::Keys::defaultQuietHoursStartTime)
                + midnight;
            storeQuietHourEndTime
                = real(Configuration::Keys::quietHoursEndTime, Configuration::Keys::defaultQuietHoursEndTime)
                + midnight;
        } else {
            storeOpenTime = start + midnight;
            storeCloseTime = end + midnight;
            storeNormalBeforeOpenTime = start + midnight
                - real(Configuration::Keys::storeNormalBeforeOpen, Configuration::Keys::defaultStoreNormalBeforeOpen);
            storeBlackOutAfterCloseTime = end + midnight
                + real(
                    Configuration::Keys::storeBlackoutAfterClose, Configuration::Keys::defaultStoreBlackoutAfterClose);
            // The moments normal mode and blackout begin, not the opening and closing.
            Log::debug("Store open time " + wholeSeconds(storeNormalBeforeOpenTime) + ", and Store close time "
                + wholeSeconds(storeBlackOutAfterCloseTime));
        }
    } else {
        storeBlackOutAfterCloseTime = 0;
        storeNormalBeforeOpenTime = 0;
    }

    if ((isQuietHoursTime() || isBlackoutTime()) && idleDeviceManager_) {
        if (collaborators_.clearInvokedIdleBySystem)
            collaborators_.clearInvokedIdleBySystem();
        idleDeviceManager_->markDeviceIdle(idleDeviceManager_->systemIdleTime().value_or(0));
    }
}

bool StoreStatusManager::isQuietHoursStore() const
{
    if (!storeHours)
        return false;
    const auto numbers = collaborators_.configuration ? collaborators_.configuration->stringArray(
                             Configuration::Keys::quietHoursStoreNumbers, Configuration::Keys::defaultStoreNumbers())
                                                      : Configuration::Keys::defaultStoreNumbers();
    return std::find(numbers.begin(), numbers.end(), storeHours->storeNumber) != numbers.end();
}

bool StoreStatusManager::isBlackoutTime()
{
    if (flag(collaborators_.isBuilderPreviewMode) || isPreviewingPackage())
        return false;
    refreshIfDayChanged();
    if (!storeHours)
        return false;
    if (!hasOpenOperatingHoursToday)
        return true; // a closed day is blackout all day, for quiet-hours stores too
    if (isQuietHoursStore())
        return false;
    const double moment = now();
    return moment >= storeBlackOutAfterCloseTime || moment < storeNormalBeforeOpenTime;
}

bool StoreStatusManager::isQuietHoursTime()
{
    if (flag(collaborators_.isBuilderPreviewMode) || isPreviewingPackage())
        return false;
    refreshIfDayChanged();
    if (!storeHours || !isQuietHoursStore())
        return false;
    const double moment = now();
    return moment >= storeQuietHourStartTime && moment < storeQuietHourEndTime;
}

void StoreStatusManager::updateStatusMode()
{
    StatusMode mode = StatusMode::normal;
    if (isBlackoutTime())
        mode = StatusMode::blackout;
    else if (isQuietHoursTime())
        mode = StatusMode::quietHours;
    const auto old = statusMode;
    statusMode = mode;
    if (mode != old)
        applyStatusMode();
    updateIdleTimeout();
}

void StoreStatusManager::applyStatusMode()
{
    const auto& content = collaborators_.contentController;
    const auto& root = collaborators_.rootViewController;
    switch (statusMode) {
    case StatusMode::blackout: {
        bool countdown = false;
        if (root && content && !flag(collaborators_.invokedIdleBySystem) && !content->isShowingScreenSaver()) {
            const auto package = root->currentPackage();
            const auto settings = package ? package->settings() : nullptr;
            const auto timers = settings ? settings->timerSettings() : nullptr;
            countdown = timers && timers->visibleResetTimer() && timers->visibleResetTimer()->usesVisibleResetTimer();
        }
        if (content)
            content->setDisplayState(
                countdown ? StoreStatusDisplayState::resetCountdownThenBlackout : StoreStatusDisplayState::blackout);
        if (root)
            root->beginBlackoutMode();
        break;
    }
    case StatusMode::quietHours:
        if (content)
            content->setDisplayState(StoreStatusDisplayState::landingContent);
        if (root)
            root->beginQuietMode();
        if (const auto push = collaborators_.pushManager ? collaborators_.pushManager() : nullptr)
            push->verifyContentStatus();
        break;
    case StatusMode::normal:
        if (root)
            root->beginNormalMode();
        break;
    }
}

void StoreStatusManager::updateIdleTimeout()
{
    currentTimeoutInterval = applicationTimeoutInterval;
    if (!flag(collaborators_.isBuilderPreviewMode)) {
        const double moment = now();
        if (moment < storeNormalBeforeOpenTime && applicationTimeoutInterval > storeNormalBeforeOpenTime - moment)
            currentTimeoutInterval = storeNormalBeforeOpenTime - moment;
        else if (moment < storeBlackOutAfterCloseTime
            && applicationTimeoutInterval > storeBlackOutAfterCloseTime - moment)
            currentTimeoutInterval = storeBlackOutAfterCloseTime - moment;
    }
    if (idleDeviceManager_)
        idleDeviceManager_->setIdleTimeout(currentTimeoutInterval);
}

void StoreStatusManager::currentDocumentDidChange(const std::shared_ptr<vitrane::core::Package>& package)
{
    const auto settings = package ? package->settings() : nullptr;
    packageApplicationTimeout = settings ? std::optional<std::int64_t>(settings->applicationTimeout()) : std::nullopt;
    applicationTimeoutInterval
        = packageApplicationTimeout ? static_cast<double>(*packageApplicationTimeout) : configuredApplicationTimeout();
    updateIdleTimeout();

    const auto profiles = collaborators_.installedProfiles ? collaborators_.installedProfiles() : std::nullopt;
    if (!profiles
        || std::find(profiles->begin(), profiles->end(), vitrane::core::ConfigurationProfile::profile_Developer)
            == profiles->end())
        return;
    const auto debugTimeout = collaborators_.userDefaults
        ? collaborators_.userDefaults->integerForKey(std::string(debugAppIdleTimeoutKey))
        : 0;
    if (debugTimeout < 1)
        return;
    Log::info("[Override] Using debugAppIdleTimeout of " + std::to_string(debugTimeout) + " seconds");
    packageApplicationTimeout = debugTimeout;
    applicationTimeoutInterval = static_cast<double>(debugTimeout);
    updateIdleTimeout();
}

// --- The content check

void StoreStatusManager::startVerifyContentStatusTimer(std::int64_t additionalDelay)
{
    if (platform::runOnMainLater(platform::weakTask(weak_from_this(),
            [additionalDelay](StoreStatusManager& self) { self.startVerifyContentStatusTimer(additionalDelay); })))
        return;
    stopVerifyContentStatusTimer();
    const std::int64_t period = collaborators_.configuration
        ? collaborators_.configuration->integer(
            Configuration::Keys::verifyContentTimerInterval, Configuration::Keys::defaultVerifyContentTimerInterval)
        : Configuration::Keys::defaultVerifyContentTimerInterval;
    // Summed as whole numbers (held at the ends rather than overflowing) before it becomes the
    // interval.
    std::int64_t total = 0;
    if (__builtin_add_overflow(period, additionalDelay, &total))
        total
            = additionalDelay > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    const double interval = static_cast<double>(total);

    auto timer = std::make_unique<platform::DispatchSourceTimer>(platform::DispatchQueue::main());
    timer->setEventHandler([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->verifyContentStatusTimerFired();
    });
    timer->schedule(platform::DispatchTime::inSeconds(interval));
    timer->resume();
    verifyContentStatusDeadline_ = uptimeSeconds() + interval;
    verifyContentStatusTimer_ = std::move(timer);
}

void StoreStatusManager::stopVerifyContentStatusTimer()
{
    if (verifyContentStatusTimer_) {
        verifyContentStatusTimer_->cancel();
        verifyContentStatusTimer_.reset();
    }
}

std::optional<double> StoreStatusManager::secondsUntilContentCheck() const
{
    if (!verifyContentStatusTimer_)
        return std::nullopt;
    return verifyContentStatusDeadline_ - uptimeSeconds();
}

void StoreStatusManager::verifyContentStatusTimerFired()
{
    // The one-shot timer has fired: it is re-armed below, counted from this check's start.
    stopVerifyContentStatusTimer();
    if (const auto push = collaborators_.pushManager ? collaborators_.pushManager() : nullptr)
        push->verifyContentStatus();
    startVerifyContentStatusTimer(0);
}

// --- Handlers

void StoreStatusManager::handleApplicationDidChangeConfigurationNotification()
{
    applicationTimeoutInterval
        = packageApplicationTimeout ? static_cast<double>(*packageApplicationTimeout) : configuredApplicationTimeout();
    updateIdleTimeout();
    refreshStoreHours();
}

void StoreStatusManager::accessibilityFocusChanged()
{
    updateIdleTimeout();
}

void StoreStatusManager::idlenessDidBegin()
{
    const bool normal = flag(collaborators_.isNormalMode);
    const bool quickView = flag(collaborators_.isQuickViewInProgress);
    sendEvent(vitrane::ui::SystemEventType::info,
        "idleStarted. isNormalMode = " + boolText(normal) + ", isQuickViewInProgress =  " + boolText(quickView)
            + ", isDeviceSecurityLocked = false");

    if (normal || quickView) {
        auto finish = [weak = weak_from_this()] {
            if (const auto self = weak.lock())
                self->finishIdlenessDidBegin();
        };
        if (collaborators_.applyPendingContent)
            collaborators_.applyPendingContent(std::move(finish));
        else
            finish();
        return;
    }

    // The application is not showing its content yet.
    const bool readyToShow = flag(collaborators_.isFreshLaunch) && !isPreviewingPackage()
        && flag(collaborators_.hasDeviceSharedSecret)
        && (collaborators_.installedPackageURL && collaborators_.installedPackageURL().has_value())
        && !flag(collaborators_.isReconfigureInProgress);
    if (readyToShow && idleDeviceManager_) {
        // Idleness is declared again at the detector's next check, and this handler runs again.
        Log::debug("Application not ready yet. Setting a short idle timeout.");
        idleDeviceManager_->setIdleTimeout(freshLaunchIdleTimeout);
    } else {
        updateIdleTimeout();
    }
    if (collaborators_.clearInvokedIdleBySystem)
        collaborators_.clearInvokedIdleBySystem();
}

void StoreStatusManager::finishIdlenessDidBegin()
{
    if (flag(collaborators_.isNormalMode)) {
        updateStatusMode();
        const auto package = shownPackage();
        const auto settings = package ? package->settings() : nullptr;
        const auto timers = settings ? settings->timerSettings() : nullptr;
        // The black screen stays until opening time: a screensaver over it would light the screen,
        // and a tap on that show the landing page.
        if (statusMode != StatusMode::blackout && timers && timers->isValid() && collaborators_.contentController)
            collaborators_.contentController->setDisplayState(StoreStatusDisplayState::screenSaver);
    }
    if (collaborators_.clearInvokedIdleBySystem)
        collaborators_.clearInvokedIdleBySystem();
}

void StoreStatusManager::idlenessDidEnd()
{
    // Only the store's hours end blackout; input while the store is closed changes nothing.
    if (statusMode == StatusMode::blackout && isBlackoutTime())
        return;
    if (statusMode != StatusMode::quietHours) {
        if (collaborators_.contentController)
            collaborators_.contentController->returnFromIdle();
        if (statusMode == StatusMode::normal)
            return;
    }
    statusMode = StatusMode::normal;
    applyStatusMode();
}

} // namespace vitrane::app
