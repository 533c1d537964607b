#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/utilities/UUID.h"
#include "platform/gtk/DisplayProvider.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/graphics/Geometry.h"

namespace vitrane::core {
class Page;
}

namespace vitrane::app {

class AnalyticsAppEvent;
class Document;
class Lifecycle;
class RootViewController;
class ScovelWindowController;

// The names of the notifications the window manager follows.
struct WindowManagerNotificationName {
    static constexpr std::string_view screenSaverDidShow = "QVA.screenSaverDidShow";
    static constexpr std::string_view screenSaverDidHide = "QVA.screenSaverDidHide";
    static constexpr std::string_view demoContentChanged = "demoContentChanged";
    // Their object is the UUID (foundation::UUID, as AnyObject::value) of the window.
    static constexpr std::string_view presentWindow = "presentWindow";
    static constexpr std::string_view dismissWindow = "dismissWindow";
};

// The full-screen size of the main screen (the first monitor), worked out once on first use;
// absent when there was no screen then.
std::optional<platform::ui::Size> mainScreenSize();

// Opens the windows of package pages that have a window of their own, one per window description
// (its id), keeps their controllers by that id, closes them singly or all at once, closes them
// when the screensaver shows and when the demo content changes, opens and closes windows that
// pages ask for, and answers for every window it opens: resizing within the description's limits,
// no full-screen options, window analytics, and the landing page's window reopened when the user
// closes it outside the screensaver and blackout. Main thread only.
class WindowManager : public std::enable_shared_from_this<WindowManager> {
public:
    static constexpr double screenSaverCloseDelay = 2.0;
    static constexpr double screenSaverReopenDelay = 0.5;

    struct Collaborators {
        std::weak_ptr<Lifecycle> lifecycle{};
        // Whether the content controller's display state is the screensaver or the blackout:
        // then a closed landing window stays closed. False when not given.
        std::function<bool()> isScreenSaverOrBlackout{};
        // Raises the windows that cover the displays (the screensaver's) above the page windows.
        // Called after a page window opened while the screensaver or the blackout shows: with no
        // window manager to keep them above, the new window would open over them. Nothing when not
        // given.
        std::function<void()> raiseCoveringWindows{};
        // Whether the program can put its windows over one another (X11). A Wayland compositor
        // stacks windows itself (a kiosk compositor shows the newest in front), so a page window
        // opened while the screensaver or the blackout shows would come over them: there it waits
        // until they end. True when not given.
        std::function<bool()> canRaiseWindows{};
        // The displays page windows are placed on; the system's when not given.
        std::shared_ptr<platform::gtk::DisplayProvider> displays{};
        // Records a window analytics event; the installed analytics recorder when not given.
        std::function<void(const AnalyticsAppEvent&)> logEvent{};
        // The notification centre followed; the default centre when not given.
        platform::NotificationCenter* notificationCenter = nullptr;
    };

    static std::shared_ptr<WindowManager> make(Collaborators collaborators);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // The root view controller whose document view the page windows share (held weakly).
    void setRootViewController(const std::weak_ptr<RootViewController>& root);
    std::shared_ptr<RootViewController> rootViewController() const { return root_.lock(); }
    std::shared_ptr<Lifecycle> lifecycle() const { return collaborators_.lifecycle.lock(); }
    // The lifecycle, for a manager made before it (the program makes its display layer first and
    // hands it the lifecycle once that exists); held weakly.
    void setLifecycle(std::weak_ptr<Lifecycle> lifecycle) { collaborators_.lifecycle = std::move(lifecycle); }

    // The open document; set by the root view controller when it opens one.
    const std::shared_ptr<Document>& document() const { return document_; }
    void setDocument(std::shared_ptr<Document> document) { document_ = std::move(document); }

    // Opens the page's window unless one with the same window identifier is open; on a display
    // where the covering windows cannot be raised over it, the page waits while they show and
    // opens when the screensaver ends (or the next time it is shown).
    void showPage(const std::shared_ptr<core::Page>& page);
    // Told by a page window each time it is mapped, before it draws: the covering windows are
    // raised over it while the screensaver or the blackout shows, so that none of its frames shows
    // in front of them.
    void pageWindowMapped();
    // Closes the open window of that identifier; its entry goes when it has closed.
    void closeWindow(const foundation::UUID& identifier);
    // Closes every page window and forgets all controllers.
    void closeAllWindows();

    const std::map<foundation::UUID, std::shared_ptr<ScovelWindowController>>& windowControllers() const
    {
        return windowControllers_;
    }
    std::shared_ptr<core::Page> currentPage() const { return currentPage_.lock(); }

    // The answers for the windows it opened.
    // A window is closing: `windowIdentifier` is its identifier text (none when it has none).
    void windowWillClose(const std::optional<std::string>& windowIdentifier);
    // The size a window may take when resized to `proposed` from `current`.
    platform::ui::Size windowWillResize(platform::ui::Size proposed, platform::ui::Size current) const;
    // Full-screen presentation options: always none.
    static std::uint32_t fullScreenPresentationOptions(std::uint32_t proposed);
    void windowWillMiniaturize();
    void windowDidDeminiaturize();

    // The displays page windows are placed on, and the one they are placed on: the built-in
    // display, else the main screen's; none: windows are not placed.
    const std::shared_ptr<platform::gtk::DisplayProvider>& displays() const { return collaborators_.displays; }
    std::optional<platform::gtk::DisplayID> placementDisplay() const;

private:
    explicit WindowManager(Collaborators collaborators);
    void subscribe();
    void screenSaverDidShow();
    void screenSaverDidHide();
    void demoContentChanged();
    void presentWindow(const platform::Notification& notification);
    void dismissWindow(const platform::Notification& notification);
    // The landing page, or the page a builder's preview selected (`Document::shownPage`).
    std::shared_ptr<core::Page> landingPage() const;
    // Whether the screensaver or the blackout shows (their windows cover the page windows).
    bool isCovered() const;
    bool canRaiseWindows() const;
    // Raises the covering windows while the screensaver or the blackout shows.
    void raiseCoveringWindows() const;
    void log(const AnalyticsAppEvent& event) const;

    Collaborators collaborators_;
    std::weak_ptr<RootViewController> root_;
    std::vector<platform::AnyCancellable> cancellables_;
    std::shared_ptr<Document> document_;
    std::map<foundation::UUID, std::shared_ptr<ScovelWindowController>> windowControllers_;
    // The page whose window waits for the covering windows to end (see `canRaiseWindows`).
    std::weak_ptr<core::Page> waitingPage_;
    std::weak_ptr<core::Page> currentPage_;
    bool closingAll_ = false;
};

} // namespace vitrane::app
