#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/folders/AppFolder.h"
#include "app/ports/LifecyclePorts.h"
#include "app/shell/DisplayState.h"
#include "foundation/future/Future.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"

namespace platform {
struct Notification;
}

namespace vitrane::app {

class BasePushManager;
class Configuration;
class ContentControllerDisplay;
class DocumentViewDisplayModel;
class Lifecycle;
class PackageFolderOperations;
class Session;

// Decides what the unit shows as a whole: every change of the display state runs the exit rule of
// the old state and the entry action of the new one. It also keeps the visitor's user-events
// session (a new one starts whenever the screensaver is left), reopens the installed package after
// content changes, swaps a staged package in with a backup and a rollback, and names what is on
// screen for analytics records. Lives as long as the application; main thread only.
class ContentController final : public LifecycleContentController,
                                public std::enable_shared_from_this<ContentController> {
public:
    struct Collaborators {
        // The root view controller, the window manager and the screensaver windows. Required.
        std::shared_ptr<ContentControllerDisplay> display;
        // Held weakly: its flags, its push manager, its session and its sequences.
        std::weak_ptr<Lifecycle> lifecycle;
        // The lifecycle's session when not given.
        std::shared_ptr<Session> session;
        // Kept for the controller's lifetime.
        std::shared_ptr<Configuration> configuration;
        // Told of the end of every swap; the lifecycle's push manager when not given.
        std::function<std::shared_ptr<BasePushManager>()> pushManager;
        // Where an application folder lies; the persistent application folders when not given.
        std::function<std::filesystem::path(AppFolder)> folderURL;
        // The renames and removals of the swap; the file system's when not given.
        std::shared_ptr<PackageFolderOperations> fileOperations;
        // Gives the lifecycle a new package archive reader (empty caches) before a content reset.
        std::function<void()> replacePackageArchiveReader;
    };

    static constexpr std::string_view resetCountdownPageName = "Reset Countdown";
    static constexpr std::string_view interstitialDuringScreenSaverPageName = "Interstitial During Screen Saver";
    static constexpr std::string_view screenSaverPageName = "Screen Saver";

    // The state starts as the landing content without running any entry action.
    static std::shared_ptr<ContentController> make(Collaborators collaborators);
    ~ContentController() override;
    ContentController(const ContentController&) = delete;
    ContentController& operator=(const ContentController&) = delete;

    // The lifecycle (held weakly), for a controller made before it: the program makes its display
    // layer first and hands it the lifecycle once its managers exist. Its configuration is kept
    // unless one was given.
    void setLifecycle(const std::shared_ptr<Lifecycle>& lifecycle);

    const DisplayState& displayState() const { return displayState_; }
    // Logs the will-change line; on a real change, logs the did-change line, runs the old
    // state's exit rule and the new state's entry action. Writing the current state again does
    // nothing more.
    void setDisplayState(DisplayState state);
    // The window manager's test of the shown state.
    bool isDisplaying(DisplayState::Case kind) const { return displayState_.is(kind); }

    // Reopens the installed package as the current document. Completes on the main thread.
    foundation::Future<std::monostate> refreshViews();
    // Swaps "packages-staging" in, keeping the installed folder as "packages-backup"; a failed
    // install rolls back. Completes when the swap (and its refresh or rollback) has finished.
    foundation::Future<std::monostate> flipContent();
    // Puts "packages-backup" back as "packages" and reopens it; restarts the delivery when it
    // cannot.
    foundation::Future<std::monostate> rollbackContent();

    // The lifecycle's face: the same operations, completing on the main queue.
    void refreshViews(std::function<void()> completion) override;
    void flipContent(std::function<void()> completion) override;
    // "Reset Countdown", "Interstitial During Screen Saver", "Screen Saver", or the top page of
    // the shown page stack ("default" when it is empty); nothing without a display model.
    std::optional<std::string> currentPageName() override;

    // Ends the current user-events session's place as current: a new one starts ("session-start").
    void resetUserEventsSession() override;
    // Idleness ended: back to the landing content (closing the screensaver windows); in builder
    // preview the interstitial when the previewed page is the package's interstitial page.
    void returnFromIdle();

    // The preferred content size changed: resets the shown content unless a reset runs or the
    // screensaver or blackout is shown.
    void preferredContentSizeChanged();
    // Starts a reset and runs the completion when it has finished, or refuses (an error event)
    // and runs it at once. Only the reset that started clears the in-progress flag.
    void resetContentForAX(std::function<void()> completion);
    // A new package archive reader, then the root view controller's reset, then the completion.
    void resetContent(std::function<void()> completion);

    // The reset countdown's notifications, observed from a countdown's start until the landing
    // content shows or the screensaver is left.
    void countdownReady();
    void countdownCompleted();
    void countdownInterrupted(const platform::Notification& notification);
    bool isObservingCountdown() const { return static_cast<bool>(completedToken_); }

    bool isPackageFlipInProgress() const { return isPackageFlipInProgress_; }
    bool isContentResetForAxSizeInProgress() const { return isContentResetForAxSizeInProgress_; }
    const std::optional<platform::Clock::WallTime>& screenSaverStartTime() const { return screenSaverStartTime_; }
    // The display model of the interstitial content; cleared when a builder package is loaded.
    const std::shared_ptr<DocumentViewDisplayModel>& displayModel() const { return displayModel_; }
    void setDisplayModel(std::shared_ptr<DocumentViewDisplayModel> model) { displayModel_ = std::move(model); }
    const std::shared_ptr<Configuration>& configuration() const { return configuration_; }

private:
    explicit ContentController(Collaborators collaborators);

    void showLandingContent();
    void showScreenSaver();
    void leaveScreenSaver();
    void stopCountdown();
    void startObservingCountdown();
    void stopObservingCountdown();

    std::shared_ptr<Lifecycle> lifecycle() const;
    std::shared_ptr<Session> session() const;
    std::shared_ptr<BasePushManager> pushManager() const;
    std::filesystem::path folder(AppFolder kind) const;
    void setPackageFlipPrepared(bool prepared) const;

    std::shared_ptr<ContentControllerDisplay> display_;
    std::weak_ptr<Lifecycle> lifecycle_;
    std::shared_ptr<Session> session_;
    std::shared_ptr<Configuration> configuration_;
    std::function<std::shared_ptr<BasePushManager>()> pushManager_;
    std::function<std::filesystem::path(AppFolder)> folderURL_;
    std::shared_ptr<PackageFolderOperations> fileOperations_;
    std::function<void()> replacePackageArchiveReader_;

    bool isPackageFlipInProgress_ = false;
    std::optional<platform::Clock::WallTime> screenSaverStartTime_;
    std::shared_ptr<DocumentViewDisplayModel> displayModel_;
    bool isContentResetForAxSizeInProgress_ = false;
    DisplayState displayState_ = DisplayState::landingContent();

    platform::NotificationObserverToken interruptedToken_;
    platform::NotificationObserverToken completedToken_;
    platform::NotificationObserverToken readyToken_;
};

} // namespace vitrane::app
