#include "app/shell/ContentController.h"

#include <chrono>
#include <stdexcept>

#include "app/analytics/AnalyticsAppEvent.h"
#include "app/document/Document.h"
#include "app/folders/FolderSwap.h"
#include "app/folders/PackageLookup.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/ports/BasePushManager.h"
#include "app/session/Session.h"
#include "app/session/UserEventsSession.h"
#include "app/shell/ContentControllerPorts.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "app/shell/PackageFolderOperations.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "content/timers/ResetCountdownView.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/engine/SystemEvent.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::app {

using foundation::logging::Log;
using ui::SystemEventType;
namespace fs = std::filesystem;

namespace {

void sendDisplayEvent(SystemEventType type, std::string message)
{
    ui::SystemEventManager::shared()->send(type, std::move(message));
}

void postDisplayNotice(std::string_view name)
{
    platform::NotificationCenter::defaultCenter().post(std::string(name));
}

// The swap's file steps through the controller's operations.
FolderOperations folderOperations(const std::shared_ptr<PackageFolderOperations>& operations)
{
    return {
        .exists = [operations](const fs::path& path) { return operations->exists(path); },
        .remove = [operations](const fs::path& path) { return operations->remove(path); },
        .move = [operations](const fs::path& from, const fs::path& to) { return operations->move(from, to); },
    };
}

// The top page of the model's page stack: "default" when the stack is empty.
std::optional<std::string> shownTopPageName(const std::shared_ptr<DocumentViewDisplayModel>& model)
{
    if (!model || !model->settings())
        return std::nullopt;
    return model->settings()->pagePresentationState().currentPageName();
}

} // namespace

std::shared_ptr<ContentController> ContentController::make(Collaborators collaborators)
{
    if (!collaborators.display)
        throw std::invalid_argument("a content controller needs the display it drives");
    return std::shared_ptr<ContentController>(new ContentController(std::move(collaborators)));
}

ContentController::ContentController(Collaborators collaborators)
    : display_(std::move(collaborators.display))
    , lifecycle_(std::move(collaborators.lifecycle))
    , session_(std::move(collaborators.session))
    , configuration_(std::move(collaborators.configuration))
    , pushManager_(std::move(collaborators.pushManager))
    , folderURL_(std::move(collaborators.folderURL))
    , fileOperations_(std::move(collaborators.fileOperations))
    , replacePackageArchiveReader_(std::move(collaborators.replacePackageArchiveReader))
{
    if (!folderURL_)
        folderURL_ = [](AppFolder kind) { return vitraneURL(kind, false); };
    if (!fileOperations_)
        fileOperations_ = std::make_shared<PackageFolderOperations>();
}

ContentController::~ContentController()
{
    stopObservingCountdown();
}

void ContentController::setLifecycle(const std::shared_ptr<Lifecycle>& lifecycle)
{
    lifecycle_ = lifecycle;
    if (!configuration_ && lifecycle)
        configuration_ = lifecycle->configuration();
}

std::shared_ptr<Lifecycle> ContentController::lifecycle() const
{
    return lifecycle_.lock();
}

std::shared_ptr<Session> ContentController::session() const
{
    if (session_)
        return session_;
    const auto owner = lifecycle();
    return owner ? owner->session() : nullptr;
}

std::shared_ptr<BasePushManager> ContentController::pushManager() const
{
    if (pushManager_)
        return pushManager_();
    const auto owner = lifecycle();
    return owner ? owner->pushManager() : nullptr;
}

fs::path ContentController::folder(AppFolder kind) const
{
    return folderURL_(kind);
}

void ContentController::setPackageFlipPrepared(bool prepared) const
{
    if (const auto owner = lifecycle()) {
        if (prepared)
            owner->mode().packageFlipPrepared();
        else
            owner->mode().packageFlipEnded();
    }
}

// --- The display state.

void ContentController::setDisplayState(DisplayState state)
{
    Log::debug("willSet displayState to " + state.description());
    const DisplayState old = std::exchange(displayState_, state);
    if (state == old)
        return;
    Log::debug("didSet displayState to " + state.description() + " from " + old.description());

    using Case = DisplayState::Case;
    const bool leavesScreenSaver = (old.is(Case::screenSaver) && !state.is(Case::interstitialDuringScreenSaver))
        || (old.is(Case::interstitialDuringScreenSaver) && !state.is(Case::screenSaver));
    if (leavesScreenSaver)
        leaveScreenSaver();

    switch (state.kind()) {
    case Case::landingContent:
        showLandingContent();
        break;
    case Case::interstitialContent:
        sendDisplayEvent(SystemEventType::info, "showInterstitialContent");
        break;
    case Case::screenSaver:
        showScreenSaver();
        break;
    case Case::resetCountdown:
        Log::info("showResetCountdown");
        startObservingCountdown();
        break;
    case Case::blackout:
    case Case::interstitialDuringScreenSaver:
        // The blackout cover is put up by the root view controller at the store-status manager's
        // request.
        break;
    }
}

void ContentController::showLandingContent()
{
    sendDisplayEvent(SystemEventType::info, "showLandingContent");
    stopCountdown();
    stopObservingCountdown();
    const auto document = display_->currentDocument();
    if (!document || !document->package())
        return;
    // The landing page, or the page a builder's preview selected.
    const auto page = document->shownPage();
    if (!page)
        return;
    display_->showPage(page);
    if (const auto owner = lifecycle())
        owner->mode().contentShown();
}

void ContentController::showScreenSaver()
{
    sendDisplayEvent(SystemEventType::info, "showScreenSaver");
    if (const auto current = session(); current && current->userEventsSession)
        current->userEventsSession->markEndOfSession();
    display_->showScreenSavers();
    screenSaverStartTime_ = platform::Clock::current().now();
    postDisplayNotice(LifecycleNotificationName::screenSaverDidShow);
}

void ContentController::leaveScreenSaver()
{
    stopCountdown();
    stopObservingCountdown();
    resetUserEventsSession();
    if (screenSaverStartTime_) {
        const double seconds
            = std::chrono::duration<double>(platform::Clock::current().now() - *screenSaverStartTime_).count();
        logAppEvent(AnalyticsAppEvent::exitAttractLoop(seconds));
    }
    screenSaverStartTime_.reset();
    postDisplayNotice(LifecycleNotificationName::screenSaverDidHide);
}

void ContentController::stopCountdown()
{
    sendDisplayEvent(SystemEventType::info, "stopCountdownResetTimer");
    postDisplayNotice(core::resetCountdownStopNotification);
}

// --- The reset countdown's handshake.

void ContentController::startObservingCountdown()
{
    // A countdown that follows another keeps one registration per name, so each notice is
    // handled once.
    stopObservingCountdown();
    auto& center = platform::NotificationCenter::defaultCenter();
    const std::weak_ptr<ContentController> weak = weak_from_this();
    interruptedToken_ = center.addObserver(std::string(core::resetCountdownInterruptedNotification), {}, std::nullopt,
        [weak](const platform::Notification& notification) {
            if (const auto self = weak.lock())
                self->countdownInterrupted(notification);
        });
    completedToken_ = center.addObserver(std::string(core::resetCountdownCompletedNotification), {}, std::nullopt,
        [weak](const platform::Notification&) {
            if (const auto self = weak.lock())
                self->countdownCompleted();
        });
    readyToken_ = center.addObserver(
        std::string(core::resetCountdownReadyNotification), {}, std::nullopt, [weak](const platform::Notification&) {
            if (const auto self = weak.lock())
                self->countdownReady();
        });
}

void ContentController::stopObservingCountdown()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto* token : {&completedToken_, &interruptedToken_, &readyToken_}) {
        if (*token)
            center.removeObserver(*token);
        *token = {};
    }
}

void ContentController::countdownReady()
{
    if (readyToken_)
        platform::NotificationCenter::defaultCenter().removeObserver(readyToken_);
    readyToken_ = {};
    postDisplayNotice(core::resetCountdownActivateNotification);
}

void ContentController::countdownCompleted()
{
    logAppEvent(AnalyticsAppEvent(AnalyticsAppEvent::Case::visibleResetTimerCompleted));
    sendDisplayEvent(SystemEventType::info, "Countdown completed");
    if (const auto* afterwards = displayState_.stateAfterwards())
        setDisplayState(DisplayState(*afterwards));
}

void ContentController::countdownInterrupted(const platform::Notification& notification)
{
    if (const auto remaining = notification.integer(std::string(core::resetCountdownRemainingTimeKey))) {
        sendDisplayEvent(SystemEventType::info, "Countdown interrupted with duration " + std::to_string(*remaining));
        logAppEvent(AnalyticsAppEvent::visibleResetTimerInterrupted(static_cast<double>(*remaining)));
    }
    setDisplayState(DisplayState::landingContent());
}

// --- Sessions, idleness and the page name.

void ContentController::resetUserEventsSession()
{
    if (const auto current = session())
        vitrane::app::resetUserEventsSession(*current);
}

void ContentController::returnFromIdle()
{
    const auto owner = lifecycle();
    if (owner && owner->mode().isBuilderPreviewMode()) {
        const auto document = display_->documentViewControllerDocument();
        if (!document)
            return;
        const auto& package = document->package();
        const bool showsInterstitial = package && package->settings()
            && document->selectedPage() == std::optional(package->settings()->interstitialPage());
        setDisplayState(showsInterstitial ? DisplayState::interstitialContent() : DisplayState::landingContent());
        return;
    }
    setDisplayState(DisplayState::landingContent());
    display_->closeScreenSavers();
}

std::optional<std::string> ContentController::currentPageName()
{
    switch (displayState_.kind()) {
    case DisplayState::Case::resetCountdown:
        return std::string(resetCountdownPageName);
    case DisplayState::Case::interstitialDuringScreenSaver:
        return std::string(interstitialDuringScreenSaverPageName);
    case DisplayState::Case::screenSaver:
    case DisplayState::Case::blackout:
        return std::string(screenSaverPageName);
    case DisplayState::Case::interstitialContent:
        return shownTopPageName(displayModel_);
    case DisplayState::Case::landingContent:
        return shownTopPageName(display_->displayModel());
    }
    return std::nullopt;
}

// --- Refreshing the shown package.

foundation::Future<std::monostate> ContentController::refreshViews()
{
    // The frame holds the controller until the refresh has finished.
    const auto self = shared_from_this();
    const auto url = installedPackageIn(folder(AppFolder::packages));
    if (!url) {
        sendDisplayEvent(SystemEventType::info, "Refresh Views (no package URL to refresh)");
        co_return std::monostate{};
    }
    sendDisplayEvent(SystemEventType::info, "Refresh Views");
    if (const auto document = display_->currentDocument()) {
        display_->clearDocumentViewController();
        display_->removeDocumentViewControllers();
        display_->clearCurrentDocument();
        document->close();
    }
    co_await display_->openDocument(*url, std::nullopt).resumingOn(foundation::Dispatch::main);
    if (displayState_.is(DisplayState::Case::interstitialContent))
        sendDisplayEvent(SystemEventType::info, "Refresh Interstitial");
    co_return std::monostate{};
}

void ContentController::refreshViews(std::function<void()> completion)
{
    refreshViews().onComplete(foundation::Dispatch::main, [completion = std::move(completion)](const std::monostate&) {
        if (completion)
            completion();
    });
}

// --- The package swap.

foundation::Future<std::monostate> ContentController::flipContent()
{
    const auto self = shared_from_this();
    if (isPackageFlipInProgress_)
        co_return std::monostate{};
    const auto document = display_->currentDocument();
    if (!document)
        co_return std::monostate{};
    PackageFolderPaths paths;
    paths.packages = folder(AppFolder::packages);
    paths.backup = folder(AppFolder::packagesBackup);
    paths.staging = folder(AppFolder::packagesStaging);

    sendDisplayEvent(SystemEventType::info, "Start flipping package");
    Log::debug("currentDocumentURL = " + document->fileURL().string());
    isPackageFlipInProgress_ = true;
    display_->closeDocument(document);

    const auto failure = flipStagedPackage(paths, folderOperations(fileOperations_));
    if (failure && failure->step == PackageFlipFailure::Step::backUpLive) {
        sendDisplayEvent(SystemEventType::error, "Flip content backup error: " + failure->error.message());
        setPackageFlipPrepared(false);
        // The installed package is unchanged but its document was closed: show it again rather
        // than leave the screen blank until some later refresh.
        co_await refreshViews();
        isPackageFlipInProgress_ = false;
        if (const auto manager = pushManager())
            manager->packageFlipDidFinish(false);
        co_return std::monostate{};
    }

    if (failure) {
        sendDisplayEvent(
            SystemEventType::error, "Flip content install from staging error: " + failure->error.message());
        setPackageFlipPrepared(false);
        // The new package is not installed: the push manager must not keep it as applied.
        if (const auto manager = pushManager())
            manager->packageFlipDidFinish(false);
        co_await rollbackContent();
        // Only now may another swap start; leaving the flag set would refuse every later one.
        isPackageFlipInProgress_ = false;
        co_return std::monostate{};
    }

    if (const auto current = session()) {
        if (const auto store = current->bootstrappedStore())
            current->setBootstrappedLocale(store->defaultLocale);
    }
    co_await refreshViews();
    isPackageFlipInProgress_ = false;
    setPackageFlipPrepared(false);
    if (const auto manager = pushManager())
        manager->packageFlipDidFinish(true);
    if (const auto owner = lifecycle())
        owner->mode().pricingApplied();
    co_return std::monostate{};
}

void ContentController::flipContent(std::function<void()> completion)
{
    flipContent().onComplete(foundation::Dispatch::main, [completion = std::move(completion)](const std::monostate&) {
        if (completion)
            completion();
    });
}

foundation::Future<std::monostate> ContentController::rollbackContent()
{
    const auto self = shared_from_this();
    sendDisplayEvent(SystemEventType::info, "Start rollbacking content");
    const fs::path packages = folder(AppFolder::packages);
    const fs::path backup = folder(AppFolder::packagesBackup);
    if (!fileOperations_->exists(backup)) {
        sendDisplayEvent(SystemEventType::error, "Rollback content error. No backup dir exists");
        co_return std::monostate{};
    }
    (void)fileOperations_->remove(packages);
    if (const auto error = fileOperations_->move(backup, packages)) {
        sendDisplayEvent(SystemEventType::error, "Rollback content applying backup error: " + error.message());
        if (const auto owner = lifecycle())
            owner->startSequence(Lifecycle::Sequence::restartDelivery, true);
        co_return std::monostate{};
    }
    co_await refreshViews();
    setPackageFlipPrepared(false);
    co_return std::monostate{};
}

// --- The content-size reset.

void ContentController::preferredContentSizeChanged()
{
    resetContentForAX([] { Log::debug("Preferred content size change completed"); });
}

void ContentController::resetContentForAX(std::function<void()> completion)
{
    Log::info(*Log::logManager(), Log::name(), true, "Preferred content size changed");
    const bool refused = isContentResetForAxSizeInProgress_ || displayState_.is(DisplayState::Case::screenSaver)
        || displayState_.is(DisplayState::Case::blackout);
    if (refused) {
        sendDisplayEvent(SystemEventType::error, "Reset canceled. displayState = " + displayState_.description());
        // The reset that runs keeps its flag: only its own end clears it.
        if (completion)
            completion();
        return;
    }
    isContentResetForAxSizeInProgress_ = true;
    platform::DispatchQueue::main().async([self = shared_from_this(), completion = std::move(completion)]() mutable {
        self->resetContent([self, completion = std::move(completion)] {
            if (completion)
                completion();
            self->isContentResetForAxSizeInProgress_ = false;
        });
    });
}

void ContentController::resetContent(std::function<void()> completion)
{
    if (replacePackageArchiveReader_)
        replacePackageArchiveReader_();
    display_->resetContent().onComplete(
        foundation::Dispatch::main, [completion = std::move(completion)](const std::monostate&) {
            if (completion)
                completion();
        });
}

} // namespace vitrane::app
