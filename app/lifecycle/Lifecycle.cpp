#include "app/lifecycle/Lifecycle.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <utility>

#include "app/configuration/Configuration.h"
#include "app/folders/AppFolder.h"
#include "app/folders/PackageFolderRecovery.h"
#include "app/lifecycle/LifecycleStandIns.h"
#include "app/ports/BasePushManager.h"
#include "app/ports/LifecyclePorts.h"
#include "app/server/AuthTokenSettings.h"
#include "app/session/LegacyItemsCopy.h"
#include "app/session/Session.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/package/Package.h"
#include "content/sealing/EncryptionKey.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/SystemLog.h"
#include "foundation/network/URL.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::TaskSequencer;
using foundation::logging::Log;

namespace {

// Numbers are formatted alone and then joined: task names and error texts may hold a "%".
std::string lifecycleNumber(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string lifecycleTaskText(const foundation::TaskExecutable* task)
{
    return task ? task->description().value_or("nil") : "nil";
}

void sendLifecycleEvent(ui::SystemEventType type, std::string message)
{
    ui::SystemEventManager::shared()->send(type, std::move(message));
}

std::size_t indexOf(Lifecycle::Sequence sequence)
{
    return static_cast<std::size_t>(sequence);
}

void writeUpdatesLog(const std::string& text)
{
    auto log = foundation::logging::SystemLog::current();
    auto handle = log->handle("com.vastel.ozt.VitraneApp", "Updates");
    if (log->isEnabled(*handle, foundation::logging::SystemLog::Type::defaultType))
        log->write(*handle, foundation::logging::SystemLog::Type::defaultType, text);
}

} // namespace

void Lifecycle::checkMainThread()
{
#ifndef NDEBUG
    if (!platform::DispatchQueue::isMainThread()) {
        Log::error("The lifecycle was used off the main thread");
        assert(false && "Lifecycle is used on the main thread only");
    }
#endif
}

std::string_view Lifecycle::name(Sequence sequence)
{
    switch (sequence) {
    case Sequence::delivery:
        return "delivery";
    case Sequence::deliveryRecovery:
        return "deliveryRecovery";
    case Sequence::restartDelivery:
        return "restartDelivery";
    case Sequence::registration:
        return "registration";
    case Sequence::reconfigure:
        return "reconfigure";
    }
    return "unknown";
}

std::shared_ptr<Lifecycle> Lifecycle::make(Options options)
{
    auto lifecycle = std::shared_ptr<Lifecycle>(new Lifecycle(options));
    lifecycle->defineSequences();
    return lifecycle;
}

Lifecycle::Lifecycle(Options options)
    : mode_(options.isBuilderPreviewMode)
    , managers_(withStandIns({}))
{
}

Lifecycle::~Lifecycle() = default;

TaskSequencer Lifecycle::sequencer(Sequence sequence) const
{
    return sequencers_[indexOf(sequence)];
}

const std::vector<std::string>& Lifecycle::taskNames(Sequence sequence) const
{
    return taskNames_[indexOf(sequence)];
}

void Lifecycle::setTaskBody(const std::string& taskName, TaskBody body)
{
    taskBodies_[taskName] = std::move(body);
}

void Lifecycle::runTask(Sequence sequence, const std::string& taskName, foundation::TaskCompletion completion)
{
    if (auto found = taskBodies_.find(taskName); found != taskBodies_.end() && found->second) {
        Log::info("starting task: " + taskName);
        auto body = found->second;
        body(*this, std::move(completion));
        return;
    }
    if (auto found = builtInBodies_.find(taskName); found != builtInBodies_.end()) {
        // The application's own bodies log their start themselves; they start here,
        // synchronously, so they may ask which sequence started them.
        startingSequence_ = sequence;
        (this->*(found->second))(std::move(completion));
        startingSequence_.reset();
        return;
    }
    Log::info("starting task: " + taskName);
    completion(foundation::TaskOutcome::success());
}

std::optional<TaskSequencer::SequencerError> Lifecycle::registerSequenceTable(TaskSequencer& sequencer,
    const SequenceTable& table, const std::function<TaskSequencer::TaskBody(const std::string& taskName)>& body,
    std::vector<std::string>& names)
{
    std::map<std::string, TaskSequencer::Task> registered;
    for (const auto& [taskName, dependencyNames] : table) {
        TaskSequencer::Dependencies dependencies;
        // Stands for each unknown name in the registration, which the sequencer then refuses.
        std::list<TaskSequencer::Task> unknown;
        for (const auto& dependency : dependencyNames) {
            if (auto found = registered.find(dependency); found != registered.end())
                dependencies.push_back(std::cref(found->second));
            else
                dependencies.push_back(std::cref(unknown.emplace_back(dependency, TaskSequencer::TaskBody{})));
        }
        auto task = sequencer.registerTask(taskName, dependencies, body(taskName));
        if (task.isFailure())
            return task.error();
        registered.emplace(taskName, std::move(task.value()));
        names.push_back(taskName);
    }
    return std::nullopt;
}

void Lifecycle::defineSequence(Sequence sequence, const char* fieldName, const SequenceTable& table)
{
    const auto refused = registerSequenceTable(
        sequencers_[indexOf(sequence)], table,
        [this, sequence](const std::string& taskName) -> TaskSequencer::TaskBody {
            return [weak = weak_from_this(), sequence, taskName](foundation::TaskCompletion completion) {
                if (auto self = weak.lock())
                    self->runTask(sequence, taskName, std::move(completion));
            };
        },
        taskNames_[indexOf(sequence)]);
    if (refused)
        sendLifecycleEvent(ui::SystemEventType::error, std::string(fieldName) + " failed: " + refused->description());
}

void Lifecycle::defineSequences()
{
    const bool preview = mode_.isBuilderPreviewMode();
    std::vector<std::pair<std::string, std::vector<std::string>>> delivery{
        {"resetLifecycle", {}},
        {"bluetoothAuth", {"resetLifecycle"}},
        {"cameraAuth", {"resetLifecycle"}},
        {"userNotificationsAuth", {"bluetoothAuth"}},
        {"localNetworkAuth", {"resetLifecycle"}},
        {"locationAuth", {"resetLifecycle"}},
        {"checkFreezeStatus",
            {"bluetoothAuth", "localNetworkAuth", "cameraAuth", "userNotificationsAuth", "locationAuth"}},
        {"checkSavedAuthData", {"checkFreezeStatus"}},
        {"checkCertificates", {"checkSavedAuthData"}},
        {"keyloom", {"checkCertificates"}},
        {"updateLocation", {"keyloom"}},
        {"auth", {"updateLocation"}},
        {"fetchConfiguration", {"auth"}},
        {"updatePushToken", {preview ? "auth" : "fetchConfiguration"}},
        {"fetchLocalizations", {preview ? "auth" : "updatePushToken"}},
    };
    if (preview)
        delivery.push_back({"setupBuilderPreviewPackage", {"auth"}});
    else
        delivery.push_back({"showAdminUI", {"fetchLocalizations"}});
    defineSequence(Sequence::delivery, "deliverySequence", delivery);

    defineSequence(Sequence::deliveryRecovery, "deliveryRecoverySequence",
        {
            {"validateDeviceHeartbeat", {}},
            {"checkFreezeStatus", {"validateDeviceHeartbeat"}},
            {"fetchConfiguration", {"checkFreezeStatus"}},
            {"beginObservingForPrices", {"fetchConfiguration"}},
            {"displayView", {"beginObservingForPrices"}},
            {"waitForPrices", {"beginObservingForPrices"}},
            {"fetchDeviceConfiguration", {"displayView", "waitForPrices"}},
            {"fetchLocalizations", {"fetchDeviceConfiguration"}},
            {"updateLocation", {"fetchLocalizations"}},
            {"updatePushToken", {"updateLocation"}},
            {"startKioskModeIfRequired", {"updatePushToken"}},
            {"checkIfLaunchedForScreenSaver", {"startKioskModeIfRequired"}},
        });
    defineSequence(Sequence::restartDelivery, "restartDeliverySequence",
        {
            {"resetLifecycle", {}},
            {"checkCertificates", {"resetLifecycle"}},
            {"keyloom", {"checkCertificates"}},
            {"updateLocation", {"keyloom"}},
            {"auth", {"updateLocation"}},
            {"fetchConfiguration", {"auth"}},
            {"updatePushToken", {"fetchConfiguration"}},
            {"fetchLocalizations", {"updatePushToken"}},
            {"showAdminUI", {"fetchLocalizations"}},
        });
    defineSequence(Sequence::registration, "registrationSequence",
        {
            {"fetchStoreHours", {}},
            {"fetchDeviceConfiguration", {"fetchStoreHours"}},
            {"installBundles", {"fetchDeviceConfiguration"}},
            {"updatePushToken", {"installBundles"}},
            {"beginObservingForPrices", {"updatePushToken"}},
            {"displayView", {"beginObservingForPrices"}},
            {"waitForPrices", {"beginObservingForPrices"}},
            {"postInstall", {"displayView", "waitForPrices"}},
            {"startKioskModeIfRequired", {"postInstall"}},
        });
    defineSequence(Sequence::reconfigure, "reconfigureSequence",
        {
            {"keyloom", {}},
            {"liteAuth", {"keyloom"}},
            {"fetchConfiguration", {"liteAuth"}},
            {"fetchDeviceConfiguration", {"fetchConfiguration"}},
            {"fetchLocalizations", {"fetchDeviceConfiguration"}},
            {"showAdminUI", {"fetchLocalizations"}},
        });
}

std::optional<TaskSequencer::SequencerError> Lifecycle::executeReporting(TaskSequencer& sequencer,
    const std::string& sequenceName, std::function<void(const std::string& task, const std::string& error)> failed)
{
    auto report = [](const foundation::TaskExecutable& task, double duration, float progress) {
        Log::debug([&] {
            return "report: " + lifecycleNumber("%.3f", duration) + " s "
                + lifecycleNumber("%.0f", static_cast<double>(progress) * 100)
                + "% taskExecutable: " + lifecycleTaskText(&task);
        });
    };
    auto cancelled
        = [sequenceName] { sendLifecycleEvent(ui::SystemEventType::info, "Cancelled sequence " + sequenceName); };
    auto finished = [sequenceName, failed = std::move(failed)](const TaskSequencer::SequenceReport& result) {
        const std::string duration = lifecycleNumber("%.3f", result.totalDuration);
        if (const auto* error = result.outcome.error()) {
            const std::string task = lifecycleTaskText(result.lastTask.get());
            sendLifecycleEvent(ui::SystemEventType::error,
                "Failed to complete sequence " + sequenceName + " failed: " + error->description()
                    + " lastTask: " + task + " totalDuration " + duration + " s");
            if (failed)
                failed(task, error->description());
            return;
        }
        Log::info(*Log::logManager(), Log::name(), true,
            "Completed sequence " + sequenceName + " totalDuration " + duration + " s");
    };
    return sequencer.execute(std::move(report), std::move(cancelled), std::move(finished));
}

void Lifecycle::startSequence(Sequence sequence, bool abortingCurrentSequence)
{
    checkMainThread();
    if (abortingCurrentSequence) {
        for (const auto other : allSequences) {
            if (other != sequence)
                sequencers_[indexOf(other)].cancel();
        }
    }
    const std::string sequenceName(name(sequence));
    std::function<void(const std::string&, const std::string&)> failed;
    if (sequence == Sequence::delivery) {
        // The first launch's sequence failing leaves nothing to show: the start-up error page
        // says which task failed and why.
        failed = [weak = weak_from_this()](const std::string& task, const std::string& error) {
            if (auto self = weak.lock())
                self->reportStartupFailure(
                    "The start-up sequence delivery failed at its task " + task + ": " + error + ".");
        };
    }
    if (auto refused = executeReporting(sequencers_[indexOf(sequence)], sequenceName, std::move(failed)))
        sendLifecycleEvent(
            ui::SystemEventType::error, "Executing sequence " + sequenceName + " failed: " + refused->description());
}

std::shared_ptr<Lifecycle> Lifecycle::prepare(const Collaborators& collaborators)
{
    checkMainThread();
    const auto recovered = recoverInstalledContent(collaborators);
    const auto& defaults = *collaborators.userDefaults;
    auto lifecycle = std::shared_ptr<Lifecycle>(
        new Lifecycle({.isBuilderPreviewMode = defaults.boolForKey("isBuilderPreviewMode")}));
    if (auto text = defaults.stringForKey("builderPreviewPackageURL");
        text && foundation::network::URL::fromString(*text))
        lifecycle->builderPreviewPackageURL_ = *text;
    lifecycle->lastPackageLoaded_ = defaults.stringForKey("lastPackageLoaded").value_or("");
    lifecycle->stagedPackageKept_ = recovered.swap == PackageFolderRecovery::Swap::stagedPackageKept;
    return lifecycle;
}

void Lifecycle::takeManagers(const Collaborators& collaborators)
{
    checkMainThread();
    managers_ = withStandIns(collaborators);
    // A whole staged package that could not be swapped in at start waits for the idle-time swap.
    if (stagedPackageKept_)
        mode_.packageFlipPrepared();
    if (collaborators.didMakeManagers)
        collaborators.didMakeManagers(shared_from_this());
}

void Lifecycle::launch(const Collaborators& collaborators)
{
    checkMainThread();
    if (mode_.isBuilderPreviewMode())
        saveBuilderCredentials(*collaborators.userDefaults);
    defineSequences();
    installTaskBodies();
    registerObservers();
    startFirstSequence(collaborators);
    scheduleLogTimers();
}

PackageFolderRecovery Lifecycle::recoverInstalledContent(const Collaborators& collaborators)
{
    const auto folder
        = [&](AppFolder kind) { return collaborators.folder ? collaborators.folder(kind) : vitraneURL(kind); };
    InstalledFolderPaths paths;
    paths.packages.packages = folder(AppFolder::packages);
    paths.packages.backup = folder(AppFolder::packagesBackup);
    paths.packages.staging = folder(AppFolder::packagesStaging);
    paths.packages.downloads = collaborators.cachesFolder ? *collaborators.cachesFolder / subPath(AppFolder::packages)
                                                          : vitraneURL(AppFolder::packages, true);
    paths.videos = folder(AppFolder::videos);
    const auto installed = recoverInstalledFolders(paths);
    switch (installed.videos.swap) {
    case FolderSwapRecovery::Swap::none:
        break;
    case FolderSwapRecovery::Swap::finished:
        sendLifecycleEvent(ui::SystemEventType::info, "Finished the interrupted video swap");
        break;
    case FolderSwapRecovery::Swap::rolledBack:
        sendLifecycleEvent(ui::SystemEventType::info, "Rolled the interrupted video swap back");
        break;
    }
    auto recovered = installed.packages;
    using Swap = PackageFolderRecovery::Swap;
    switch (recovered.swap) {
    case Swap::none:
        break;
    case Swap::finished:
        sendLifecycleEvent(ui::SystemEventType::info, "Finished the interrupted package swap");
        break;
    case Swap::rolledBack:
        sendLifecycleEvent(ui::SystemEventType::info, "Rolled the interrupted package swap back");
        break;
    case Swap::stagedPackageInstalled:
        sendLifecycleEvent(ui::SystemEventType::info, "Installed the staged package at start");
        break;
    case Swap::stagedPackageKept:
        sendLifecycleEvent(ui::SystemEventType::error, "The staged package could not be installed at start");
        break;
    }
    if (recovered.removedUnfinishedStaging)
        Log::info(*Log::logManager(), Log::name(), true, "Removed an unfinished staging folder");
    if (recovered.removedDownloads > 0)
        Log::info(*Log::logManager(), Log::name(), true,
            "Removed " + std::to_string(recovered.removedDownloads) + " earlier package downloads");
    return recovered;
}

Lifecycle::Managers Lifecycle::withStandIns(Managers managers)
{
    const auto keep = [](auto& port, auto standIn) {
        if (!port)
            port = standIn();
    };
    keep(managers.videoDownloadManager, &LifecycleStandIns::videoDownloads);
    keep(managers.videoManager, &LifecycleStandIns::videos);
    keep(managers.downloadAndBootstrapManager, &LifecycleStandIns::packageDownloads);
    keep(managers.signKitManager, &LifecycleStandIns::webContent);
    keep(managers.rootViewController, &LifecycleStandIns::rootView);
    keep(managers.contentController, &LifecycleStandIns::contentController);
    keep(managers.storeStatusManager, &LifecycleStandIns::storeStatus);
    keep(managers.logTimers, &LifecycleStandIns::logTimers);
    keep(managers.runtimePreviewSettingsManager, &LifecycleStandIns::runtimePreviewSettings);
    keep(managers.builderPackageLoader, &LifecycleStandIns::builderPackageLoader);
    keep(managers.packageArchiveReader, &LifecycleStandIns::packageArchiveReader);
    keep(managers.makePackageArchiveReader, [] { return &LifecycleStandIns::packageArchiveReader; });
    keep(managers.exit, [] { return [](int status) { std::exit(status); }; });
    keep(managers.folder, [] { return [](AppFolder kind) { return vitraneURL(kind); }; });
    keep(managers.installedPackageURL, [] { return [] { return installedPackageURL(); }; });
    keep(managers.testPackageURL, [] { return [] { return testPackageURL(); }; });
    keep(managers.moveItem, [] {
        return [](const std::filesystem::path& from, const std::filesystem::path& to) {
            std::error_code error;
            std::filesystem::rename(from, to, error);
            return error;
        };
    });
    return managers;
}

void Lifecycle::registerObservers()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    auto weak = weak_from_this();
    auto& observations = observations_;
    observations.push_back(center.observe(std::string(vitrane::core::Package::localeChangedNotification), {},
        std::nullopt, [weak](const platform::Notification&) {
            if (auto self = weak.lock())
                self->packageLocaleChanged();
        }));
    observations.push_back(center.observe(std::string(LifecycleNotificationName::configurationDidChange), {},
        std::nullopt, [weak](const platform::Notification&) {
            if (auto self = weak.lock())
                self->configurationChanged();
        }));
    observations.push_back(center.observe("CompositeSettings.exportChangesComplete", {}, std::nullopt,
        [weak](const platform::Notification& notification) {
            if (auto self = weak.lock())
                self->beginScreenCapture(notification);
        }));
    observations.push_back(
        center.observe("sendLogItemToQVB", {}, std::nullopt, [weak](const platform::Notification& notification) {
            if (auto self = weak.lock())
                self->sendLogItemToQVB(notification);
        }));
}

void Lifecycle::scheduleLogTimers()
{
    platform::DispatchQueue::main().async([timers = managers_.logTimers] {
        timers->startAnalyticsUploadTimer();
        timers->startHealthCheckTimer();
        timers->startSystemEventUploadTimer();
        timers->installSystemEventLogger();
    });
}

std::shared_ptr<AuthorizationManager> Lifecycle::authorizationManager()
{
    checkMainThread();
    if (!authorizationManager_ && managers_.makeAuthorizationManager)
        authorizationManager_ = managers_.makeAuthorizationManager();
    return authorizationManager_;
}

std::shared_ptr<BasePushManager> Lifecycle::pushManager()
{
    checkMainThread();
    if (!pushManager_) {
        const bool sarvo = managers_.configuration && managers_.configuration->isSarvoPersistentStore();
        const std::string text
            = std::string("Creating push manager. isSarvoPersistentStore=") + (sarvo ? "true" : "false");
        writeUpdatesLog(text);
        sendLifecycleEvent(ui::SystemEventType::info, text);
        if (managers_.makePushManager)
            pushManager_ = managers_.makePushManager(*this, sarvo);
        if (!pushManager_)
            pushManager_ = LifecycleStandIns::pushManager();
    }
    return pushManager_;
}

vitrane::core::PackageArchiveReader Lifecycle::packageArchiveReader() const
{
    return *managers_.packageArchiveReader;
}

void Lifecycle::replacePackageArchiveReader()
{
    checkMainThread();
    managers_.packageArchiveReader = managers_.makePackageArchiveReader();
}

void Lifecycle::setStoreStatusManager(std::shared_ptr<LifecycleStoreStatus> manager)
{
    checkMainThread();
    if (manager)
        managers_.storeStatusManager = std::move(manager);
}

void Lifecycle::saveBuilderCredentials(const platform::UserDefaults& defaults)
{
    AuthTokenSettings settings;
    settings.qvxAuthToken = defaults.stringForKey("qvxAuthToken");
    settings.deviceSharedSecretKey = defaults.stringForKey("deviceSharedSecretKey");
    settings.deviceID = defaults.stringForKey("deviceID");
    settings.environment = defaults.stringForKey("selectedEnvironment");
    settings.time = std::chrono::duration<double>(platform::Clock::current().now().time_since_epoch()).count();
    // Credentials belong in the secret store, never in the defaults file.
    if (!saveAuthTokenSettings(settings, managers_.credentialStore))
        sendLifecycleEvent(ui::SystemEventType::error, "Error saving AuthTokenSettings: the secret store refused it");
}

void Lifecycle::startFirstSequence(const Collaborators& collaborators)
{
    const auto& defaults = *collaborators.userDefaults;
    if (mode_.isBuilderPreviewMode()) {
        if (auto text = defaults.stringForKey("encryptionKey")) {
            if (auto key = core::EncryptionKey::make(*text); key.isSuccess())
                managers_.session->setEncryptionKey(key.value());
            else
                Log::error("The default \"encryptionKey\" is no usable key; the package settings stay sealed");
        }
        startSequence(Sequence::delivery, false);
        return;
    }
    if (defaults.boolForKey("isPreviewingPackage")) {
        startSequence(Sequence::delivery, false);
        return;
    }
    const bool registered = managers_.session->deviceSharedSecretKey().has_value();
    if (registered && collaborators.installedPackageURL()) {
        platform::DispatchQueue::main().async([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->startSequence(Sequence::deliveryRecovery, false);
        });
        return;
    }
    if (registered && collaborators.legacyInstalledPackageURL()) {
        writeUpdatesLog("Legacy package detected. Will copy to new file system location.");
        platform::DispatchQueue::global(platform::QoS::userInitiated)
            .async([weak = weak_from_this(), copy = collaborators.copyLegacyItemsToNewLocation] {
                if (weak.lock())
                    copy();
                platform::DispatchQueue::main().async([weak] {
                    if (auto self = weak.lock())
                        self->startSequence(Sequence::deliveryRecovery, false);
                });
            });
        return;
    }
    startSequence(Sequence::delivery, false);
}

void Lifecycle::displayView(std::function<void()> completion)
{
    checkMainThread();
    mode_.contentShown();
    if (managers_.session && managers_.session->selectedStoreHours)
        managers_.storeStatusManager->saveStoreHours(*managers_.session->selectedStoreHours);
    else
        // A start that fetched no hours (a registered device started again) validates those it
        // saved once its content shows: the hours validated before (at the configuration's
        // fetch) declared the device idle while nothing showed, and blackout waited for the first
        // idle spell after the page came.
        managers_.storeStatusManager->refreshStoreHours();
    managers_.contentController->refreshViews([completion = std::move(completion)] {
        platform::NotificationCenter::defaultCenter().post(std::string(packageChangedNotification));
        if (completion)
            completion();
    });
}

void Lifecycle::applyPendingContent(std::function<void()> completion)
{
    checkMainThread();
    auto done = [completion = std::move(completion)] {
        if (completion)
            completion();
    };
    if (mode_.isPackageFlipPrepared()) {
        managers_.contentController->flipContent(std::move(done));
        return;
    }
    if (mode_.isPricingUpdated()) {
        managers_.contentController->refreshViews([weak = weak_from_this(), done = std::move(done)] {
            if (auto self = weak.lock())
                self->mode_.pricingApplied();
            done();
        });
        return;
    }
    done();
}

void Lifecycle::setEnvironment(EnvironmentType environment)
{
    if (!managers_.configuration || !managers_.session || managers_.configuration->currentEnvironment() == environment)
        return;
    const std::string name(foundation::rawValue(environment));
    sendLifecycleEvent(ui::SystemEventType::info, "Setting environment to " + name + " and terminating app");
    managers_.session->userDefaults()->set(std::string(selectedEnvironmentKey), name);
    // Clears the shared secret's file, the bootstrapped store and the planogram of both suites and
    // writes the suites before the process ends.
    managers_.session->clearForEnvironmentChange();
    platform::DispatchQueue::main().async([exit = managers_.exit] { exit(0); });
}

void Lifecycle::actualReconfigure()
{
    checkMainThread();
    Log::debug("Reconfigure Started");
    mode_.reconfigureStarted();
    startSequence(Sequence::reconfigure, false);
}

void Lifecycle::simulatorStatusChanged(bool isActive)
{
    Log::info(*Log::logManager(), Log::name(), true,
        std::string("Simulator active status = ") + (isActive ? "true" : "false"));
    isActiveBuilderSimulator_ = isActive;
}

void Lifecycle::reportStartupFailure(const std::string& reason) const
{
    if (reportStartupFailure_)
        reportStartupFailure_(reason);
}

void Lifecycle::directPreviewRequested(vitrane::core::OnDevicePreviewSettings settings)
{
    checkMainThread();
    if (lastDirectPreview_ && *lastDirectPreview_ == settings)
        return;
    lastDirectPreview_ = std::move(settings);
    mode_.directPackageLoadStarted();
}

void Lifecycle::applyStoreDefaultLocale()
{
    checkMainThread();
    auto package = managers_.rootViewController->currentPackage();
    if (!package || !managers_.session)
        return;
    const std::string locale = package->store().defaultLocale;
    managers_.session->userDefaults()->set("bootstrappedLocale", locale);
    package->setCurrentLocale(locale);
}

void Lifecycle::packageLocaleChanged()
{
    auto package = managers_.rootViewController->currentPackage();
    if (!package || !managers_.session)
        return;
    const std::string locale = package->currentLocale();
    managers_.session->userDefaults()->set("bootstrappedLocale", locale);
    if (!package->url)
        return;
    managers_.signKitManager->stopAndCleanup();
    managers_.signKitManager->startSession(package->url->string(), locale);
    managers_.rootViewController->recreatePreloadableWebViews();
}

void Lifecycle::configurationChanged()
{
    managers_.logTimers->startSystemEventUploadTimer();
    managers_.logTimers->installSystemEventLogger();
}

void Lifecycle::beginScreenCapture(const platform::Notification&)
{
}

void Lifecycle::sendLogItemToQVB(const platform::Notification&)
{
}

void Lifecycle::cancelAllSequences()
{
    for (auto& sequencer : sequencers_)
        sequencer.cancel();
}

void Lifecycle::restartRunningDeliverySequence()
{
    for (const auto sequence : {Sequence::delivery, Sequence::restartDelivery}) {
        if (sequencers_[indexOf(sequence)].isRunning()) {
            cancelAllSequences();
            startSequence(sequence, false);
            return;
        }
    }
}

} // namespace vitrane::app
