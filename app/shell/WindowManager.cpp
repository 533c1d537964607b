#include "app/shell/WindowManager.h"

#include "app/analytics/AnalyticsAppEvent.h"
#include "app/document/Document.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ScovelWindowController.h"
#include "app/shell/WindowPlacement.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/gtk/DisplayProvider.h"
#include "platform/gtk/WindowHost.h"

namespace vitrane::app {

namespace pui = platform::ui;
using foundation::logging::Log;

namespace {

std::optional<pui::Rect> firstMonitorFrame()
{
    return platform::gtk::WindowHost::firstMonitorFrame();
}

} // namespace

std::optional<pui::Size> mainScreenSize()
{
    static const std::optional<pui::Size> size = []() -> std::optional<pui::Size> {
        if (auto frame = firstMonitorFrame()) {
            return frame->size;
        }
        return std::nullopt;
    }();
    return size;
}

std::shared_ptr<WindowManager> WindowManager::make(Collaborators collaborators)
{
    auto manager = std::shared_ptr<WindowManager>(new WindowManager(std::move(collaborators)));
    manager->subscribe();
    return manager;
}

WindowManager::WindowManager(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
{
    if (!collaborators_.displays) {
        collaborators_.displays = platform::gtk::DisplayProvider::system();
    }
}

WindowManager::~WindowManager()
{
    cancellables_.clear();
    auto controllers = std::move(windowControllers_);
    closingAll_ = true;
    for (auto& [identifier, controller] : controllers) {
        controller->close();
    }
}

void WindowManager::setRootViewController(const std::weak_ptr<RootViewController>& root)
{
    root_ = root;
}

void WindowManager::subscribe()
{
    auto& center = collaborators_.notificationCenter ? *collaborators_.notificationCenter
                                                     : platform::NotificationCenter::defaultCenter();
    std::weak_ptr<WindowManager> weak = weak_from_this();
    auto observe = [&](std::string_view name,
                       std::function<void(WindowManager&, const platform::Notification&)> action) {
        cancellables_.push_back(
            center.observe(std::string(name), {}, std::nullopt, [weak, action](const platform::Notification& note) {
                if (auto self = weak.lock()) {
                    action(*self, note);
                }
            }));
    };
    observe(WindowManagerNotificationName::screenSaverDidShow,
        [](WindowManager& self, const platform::Notification&) { self.screenSaverDidShow(); });
    observe(WindowManagerNotificationName::screenSaverDidHide,
        [](WindowManager& self, const platform::Notification&) { self.screenSaverDidHide(); });
    observe(WindowManagerNotificationName::demoContentChanged,
        [](WindowManager& self, const platform::Notification&) { self.demoContentChanged(); });
    observe(WindowManagerNotificationName::presentWindow,
        [](WindowManager& self, const platform::Notification& note) { self.presentWindow(note); });
    observe(WindowManagerNotificationName::dismissWindow,
        [](WindowManager& self, const platform::Notification& note) { self.dismissWindow(note); });
}

std::optional<platform::gtk::DisplayID> WindowManager::placementDisplay() const
{
    if (auto builtIn = collaborators_.displays->builtInDisplayID()) {
        return builtIn;
    }
    auto main = collaborators_.displays->mainScreen();
    return main ? main->displayID : std::nullopt;
}

void WindowManager::log(const AnalyticsAppEvent& event) const
{
    if (collaborators_.logEvent) {
        collaborators_.logEvent(event);
    } else {
        logAppEvent(event);
    }
}

std::shared_ptr<core::Page> WindowManager::landingPage() const
{
    return document_ ? document_->shownPage() : nullptr;
}

void WindowManager::showPage(const std::shared_ptr<core::Page>& page)
{
    if (!document_ || !page) {
        return;
    }
    const foundation::UUID identifier = page->settings->windowData.id;
    if (windowControllers_.contains(identifier)) {
        return;
    }
    if (isCovered() && !canRaiseWindows()) {
        if (waitingPage_.lock() != page) {
            Log::info(
                "The window of page " + page->settings->name() + " waits for the screensaver or the blackout to end");
        }
        waitingPage_ = page;
        return;
    }
    if (waitingPage_.lock() == page) {
        waitingPage_.reset();
    }
    // The page being shown is the current one while its window is made: the window's resizing
    // limits are the delegate's answer for it.
    const auto previousPage = currentPage_;
    currentPage_ = page;
    auto controller = std::make_shared<ScovelWindowController>(document_, page, weak_from_this());
    windowControllers_[identifier] = controller;
    if (!controller->window()) {
        currentPage_ = previousPage;
    } else {
        // The landing window opens again beneath the screensaver or the blackout, which stay on
        // top: it opens without raising itself, and the covering windows are raised when it is
        // mapped (pageWindowMapped), before it draws.
        controller->showWindow(isCovered() ? ScovelWindowController::Opening::beneathCoveringWindows
                                           : ScovelWindowController::Opening::inFront);
    }
}

void WindowManager::pageWindowMapped()
{
    raiseCoveringWindows();
}

bool WindowManager::isCovered() const
{
    return collaborators_.isScreenSaverOrBlackout && collaborators_.isScreenSaverOrBlackout();
}

bool WindowManager::canRaiseWindows() const
{
    return !collaborators_.canRaiseWindows || collaborators_.canRaiseWindows();
}

void WindowManager::raiseCoveringWindows() const
{
    if (collaborators_.raiseCoveringWindows && isCovered()) {
        collaborators_.raiseCoveringWindows();
    }
}

void WindowManager::closeWindow(const foundation::UUID& identifier)
{
    auto found = windowControllers_.find(identifier);
    if (found == windowControllers_.end()) {
        return;
    }
    // The entry goes in the close handling; the controller lives until then.
    auto controller = found->second;
    controller->close();
}

void WindowManager::closeAllWindows()
{
    auto controllers = windowControllers_;
    // Windows closed here are not reopened by the close handling: closing all is meant to leave
    // none open, and a reopened window would be dropped from the map below while still showing.
    const bool wasClosingAll = closingAll_;
    closingAll_ = true;
    for (auto& [identifier, controller] : controllers) {
        controller->close();
    }
    closingAll_ = wasClosingAll;
    windowControllers_.clear();
}

void WindowManager::windowWillClose(const std::optional<std::string>& windowIdentifier)
{
    log(AnalyticsAppEvent(AnalyticsAppEvent::Case::windowClosed));
    if (!document_) {
        return;
    }
    auto landing = landingPage();
    if (!landing) {
        return;
    }
    if (!windowIdentifier) {
        return;
    }
    auto identifier = foundation::UUID::fromString(*windowIdentifier);
    if (!identifier) {
        return;
    }
    // Keep the controller alive until this handling ends (its window is still closing).
    auto found = windowControllers_.find(*identifier);
    std::shared_ptr<ScovelWindowController> closing;
    if (found != windowControllers_.end()) {
        closing = std::move(found->second);
        windowControllers_.erase(found);
    }
    if (*windowIdentifier == landing->settings->windowData.id.uuidString() && !closingAll_) {
        const bool suppressed = isCovered();
        if (!suppressed) {
            showPage(landing);
        }
    }
    if (closing) {
        // Released on a later turn: the toolkit is still inside the window's destruction.
        platform::DispatchQueue::main().async([closing] {});
    }
}

pui::Size WindowManager::windowWillResize(pui::Size proposed, pui::Size current) const
{
    auto page = currentPage();
    if (!page) {
        return proposed;
    }
    return windowplacement::clampedResize(page->settings->windowData.appearance.frame, proposed, current);
}

std::uint32_t WindowManager::fullScreenPresentationOptions(std::uint32_t /*proposed*/)
{
    return 0;
}

void WindowManager::windowWillMiniaturize()
{
    log(AnalyticsAppEvent(AnalyticsAppEvent::Case::windowMinimized));
}

void WindowManager::windowDidDeminiaturize()
{
    log(AnalyticsAppEvent(AnalyticsAppEvent::Case::windowZoomed));
}

void WindowManager::screenSaverDidShow()
{
    std::weak_ptr<WindowManager> weak = weak_from_this();
    platform::DispatchQueue::main().asyncAfter(screenSaverCloseDelay, [weak] {
        auto self = weak.lock();
        if (!self || !self->document_) {
            return;
        }
        self->closeAllWindows();
        // The landing page comes back for the next shopper in the store's default locale, as after
        // a content reset, not in the language the last shopper chose.
        if (auto lifecycle = self->lifecycle()) {
            lifecycle->applyStoreDefaultLocale();
        }
        std::weak_ptr<Document> document = self->document_;
        platform::DispatchQueue::main().asyncAfter(screenSaverReopenDelay, [weak, document] {
            auto owner = weak.lock();
            auto opened = document.lock();
            if (!owner || !opened || owner->document_ != opened) {
                return;
            }
            if (auto landing = owner->landingPage()) {
                owner->showPage(landing);
            }
        });
    });
}

void WindowManager::screenSaverDidHide()
{
    // Told as the display state leaves the screensaver: a page that waited opens now, unless the
    // blackout follows.
    const auto page = waitingPage_.lock();
    if (page && !isCovered()) {
        showPage(page);
    }
}

void WindowManager::demoContentChanged()
{
    auto controllers = windowControllers_;
    for (auto& [identifier, controller] : controllers) {
        closeWindow(identifier);
    }
    closeAllWindows();
}

void WindowManager::presentWindow(const platform::Notification& notification)
{
    const auto* identifier = notification.object.get<foundation::UUID>();
    if (!identifier || !document_) {
        return;
    }
    for (const auto& page : document_->package()->pages()) {
        if (page->settings->windowData.id == *identifier) {
            showPage(page);
            return;
        }
    }
}

void WindowManager::dismissWindow(const platform::Notification& notification)
{
    if (const auto* identifier = notification.object.get<foundation::UUID>()) {
        closeWindow(*identifier);
    }
}

} // namespace vitrane::app
