#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gtk/DisplayProvider.h"
#include "platform/gtk/WindowHost.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/media/AttractLoopPlaylist.h"

namespace platform {
class DistributedNotificationCenter;
}

namespace vitrane::ui {
class QueuePlayer;
class SyncedQueuePlayer;
} // namespace vitrane::ui

namespace vitrane::app {

// The screensaver of one display: a borderless black window full screen on the display, above the
// program's other windows, fading in. It plays the installed attract-loop videos (landscape, else
// portrait) filling the screen, cropped with their proportions kept, with the pointer hidden;
// without videos it stays black and, when configuration profiles are installed, shows a small
// folder-with-question-mark marker in the lower left corner. Pointer motion (drags included), a
// button or key press, scrolling or a touchpad gesture in any of the program's windows closes it,
// as does the system-wide "com.vastel.screensaver.didstop" notification; releases, modifier keys
// and the pointer entering or leaving do not, nor does motion the toolkit reports while the
// pointer stays where it rested when the window showed (where the window cannot tell then, as on
// Wayland, where its first motion put it). Main thread only.
class ScreenSaverWindowController : public std::enable_shared_from_this<ScreenSaverWindowController> {
public:
    using DisplayID = platform::gtk::DisplayID;

    static constexpr std::string_view screenSaverDidStopNotification = "com.vastel.screensaver.didstop";
    // The symbol of the no-content marker, its size and its distance from the lower left corner.
    static constexpr std::string_view noContentSymbol = "questionmark.folder.fill";
    static constexpr double markerSize = 50;
    static constexpr double markerInset = 10;
    static constexpr double fadeInSeconds = 1.5;

    struct Collaborators {
        // The machine's screens (the toolkit's when null).
        std::shared_ptr<platform::gtk::DisplayProvider> displays;
        // The installed playlist of the current videos (the video manager's); none: no videos.
        std::function<std::optional<ui::AttractLoopPlaylist>()> downloadedPlaylist;
        // Whether configuration profiles are installed; empty: none are.
        std::function<bool()> hasInstalledProfiles;
        // Where the system-wide notification arrives (the default distributed centre when null).
        platform::DistributedNotificationCenter* distributedCenter = nullptr;
        // Makes the queue player of the videos (the video host's when empty).
        std::function<std::shared_ptr<ui::QueuePlayer>()> makePlayer;
        // The time zone of the attract loop's clock (the system's when empty).
        std::string timeZone;
    };

    // Null when there is no main screen (no display). The window is made and filled at once; it
    // shows with showWindow(). A display without a screen gets a black window over the main
    // screen, without content and without dismissal triggers.
    static std::shared_ptr<ScreenSaverWindowController> make(DisplayID displayID, Collaborators collaborators);
    ~ScreenSaverWindowController();
    ScreenSaverWindowController(const ScreenSaverWindowController&) = delete;
    ScreenSaverWindowController& operator=(const ScreenSaverWindowController&) = delete;

    // Shows the window, fading it in over 1.5 seconds.
    void showWindow();
    // Removes the dismissal triggers, shows the pointer again and closes the window. Calling it
    // again removes nothing and changes nothing.
    void closeWindow();
    // The owner's close: as closeWindow(). The triggers go with the window: nothing here watches
    // input outside the program, so a dismissal may never come (a touch does not dismiss, and the
    // idle check can see a shopper before the window does), and a controller kept for it would
    // keep its paused video pipeline (its bus, buffer pools, streaming threads, last pictures).
    void close();
    // Puts the open window above the program's other windows again.
    void raiseWindow();

    // Whether input of this kind ends the screensaver.
    static bool dismisses(platform::gtk::InputEventKind kind);
    // Input that reached one of the program's other windows: every screensaver it dismisses
    // closes, pointer motion only once it has moved the pointer from where it rested when a
    // screensaver showed. Each screensaver window reports its own input here too.
    static void applicationInput(const platform::gtk::InputEvent& event);

    DisplayID displayID() const { return displayID_; }
    platform::gtk::WindowHost& window() const { return *window_; }
    // The player of the videos; null without videos.
    const std::shared_ptr<ui::SyncedQueuePlayer>& player() const { return player_; }
    bool showsNoContentMarker() const { return showsMarker_; }
    // Whether the pointer is hidden for the videos now.
    bool hidesPointer() const { return pointerHidden_; }
    // Whether the dismissal triggers are in place.
    bool isMonitoring() const { return monitoring_; }

    // The opacity the window's content fades in with.
    struct FadeModel;

private:
    ScreenSaverWindowController(DisplayID displayID, Collaborators collaborators);
    void startEventMonitoring();
    // Motion in this window that says where the pointer rests, when the window could not tell as
    // it showed (Wayland): taken as the resting place, not as the user's.
    bool tookRestingPointer(const platform::gtk::InputEvent& event);
    // Whether input in this window is the user's and dismisses: motion that leaves the pointer
    // where it rested is not.
    bool isUsersInput(const platform::gtk::InputEvent& event);
    // Where the pointer is now on the screen; absent when the window cannot tell.
    std::optional<platform::ui::Point> pointerOnScreen() const;

    DisplayID displayID_;
    Collaborators collaborators_;
    std::shared_ptr<ui::SyncedQueuePlayer> player_;
    std::shared_ptr<FadeModel> fade_;
    std::unique_ptr<platform::gtk::WindowHost> window_;
    platform::NotificationObserverToken didStopObserver_;
    bool showsMarker_ = false;
    bool pointerHidden_ = false;
    bool monitoring_ = false;
    // Where the pointer rested on the screen when the window was shown, or where the window was
    // first told of it when it could not tell then.
    std::optional<platform::ui::Point> restingPointer_;
};

} // namespace vitrane::app
