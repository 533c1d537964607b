#include "app/shell/ScreenSaverWindowController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/gtk/DisplayIdleTimeSource.h"
#include "platform/notifications/DistributedNotificationCenter.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Animation.h"
#include "platform/ui/layout/SymbolCatalogue.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/media/PlayerViews.h"
#include "viewengine/media/SyncedQueuePlayer.h"
#include "viewengine/media/VideoHostQueuePlayer.h"

namespace vitrane::app {

namespace gtk = platform::gtk;
namespace pui = platform::ui;
using foundation::logging::Log;

struct ScreenSaverWindowController::FadeModel : platform::ObservableObject {
    platform::Published<double> opacity{this, 0};
};

namespace {

// What the log calls the input that ends a screensaver.
std::string_view dismissingInputName(gtk::InputEventKind kind)
{
    switch (kind) {
    case gtk::InputEventKind::pointerMotion:
        return "pointer motion";
    case gtk::InputEventKind::buttonPress:
        return "a button press";
    case gtk::InputEventKind::keyPress:
        return "a key press";
    case gtk::InputEventKind::scroll:
        return "scrolling";
    case gtk::InputEventKind::gesture:
        return "a gesture";
    default:
        return "input";
    }
}

// The window's content at the fade's opacity.
class FadingView final : public pui::Component {
public:
    FadingView(std::shared_ptr<ScreenSaverWindowController::FadeModel> model, pui::View content)
        : model_(std::move(model))
        , content_(std::move(content))
    {
    }

    pui::View body(pui::BodyContext& context) const override;
    std::string name() const override { return "ScreenSaverFade"; }

private:
    std::shared_ptr<ScreenSaverWindowController::FadeModel> model_;
    pui::View content_;
};

// The controllers whose dismissal triggers are in place, in the order they were installed. The
// triggers hold their controller: one whose owner let go without closing it lives on until the
// next dismissal closes it for good (the owner's close removes the triggers).
std::vector<std::shared_ptr<ScreenSaverWindowController>>& monitoringControllers()
{
    // Never destroyed: windows left at exit go with the process, not with static destruction.
    static auto* list = new std::vector<std::shared_ptr<ScreenSaverWindowController>>();
    return *list;
}

// The videos of the playlist: landscape when there are any, else portrait.
std::vector<ui::AttractLoopVideo> chooseVideos(const ScreenSaverWindowController::Collaborators& collaborators)
{
    if (!collaborators.downloadedPlaylist) {
        return {};
    }
    if (auto playlist = collaborators.downloadedPlaylist();
        playlist && playlist->landscape && !playlist->landscape->empty()) {
        return *playlist->landscape;
    }
    if (auto playlist = collaborators.downloadedPlaylist();
        playlist && playlist->portrait && !playlist->portrait->empty()) {
        return *playlist->portrait;
    }
    return {};
}

} // namespace

pui::View FadingView::body(pui::BodyContext& context) const
{
    context.dependOn(model_->opacity);
    return content_.opacity(*model_->opacity);
}

ScreenSaverWindowController::ScreenSaverWindowController(DisplayID displayID, Collaborators collaborators)
    : displayID_(displayID)
    , collaborators_(std::move(collaborators))
    , fade_(std::make_shared<FadeModel>())
{
}

ScreenSaverWindowController::~ScreenSaverWindowController()
{
    if (didStopObserver_ && collaborators_.distributedCenter) {
        collaborators_.distributedCenter->removeObserver(didStopObserver_);
    }
}

std::shared_ptr<ScreenSaverWindowController> ScreenSaverWindowController::make(
    DisplayID displayID, Collaborators collaborators)
{
    if (!collaborators.displays) {
        collaborators.displays = gtk::DisplayProvider::system();
    }
    if (!collaborators.distributedCenter) {
        collaborators.distributedCenter = &platform::DistributedNotificationCenter::defaultCenter();
    }
    if (!collaborators.makePlayer) {
        collaborators.makePlayer = [] { return ui::makeVideoHostQueuePlayer(); };
    }
    if (!collaborators.displays->mainScreen()) {
        return nullptr;
    }
    std::shared_ptr<ScreenSaverWindowController> controller(
        new ScreenSaverWindowController(displayID, std::move(collaborators)));
    auto& self = *controller;

    gtk::WindowOptions options;
    options.title = "Screensaver";
    options.keepAbove = true;
    options.background = pui::Color::black();

    // A display without a screen: a black window over the main screen, nothing more.
    const auto screen = self.collaborators_.displays->screen(displayID);
    if (!screen) {
        self.window_ = gtk::WindowHost::create(pui::View(pui::Color::black()), options);
        return self.window_ ? controller : nullptr;
    }
    options.monitor = displayID;

    pui::View content = pui::View(pui::Color::black());
    const auto videos = chooseVideos(self.collaborators_);
    std::shared_ptr<ui::QueuePlayer> queuePlayer = videos.empty() ? nullptr : self.collaborators_.makePlayer();
    if (queuePlayer) {
        self.player_ = ui::SyncedQueuePlayer::make(videos, queuePlayer, self.collaborators_.timeZone);
        content = pui::ZStack({pui::View(pui::Color::black()),
            pui::makeView<ui::PlayerContainerView>(queuePlayer, ui::VideoLayout::fill)});
        options.hideCursor = true;
        self.pointerHidden_ = true;
    } else if (self.collaborators_.hasInstalledProfiles && self.collaborators_.hasInstalledProfiles()) {
        pui::installSymbolCatalogue();
        if (!pui::symbolDocument(std::string(noContentSymbol)).empty()) {
            self.showsMarker_ = true;
            content = pui::ZStack(pui::Alignment::bottomLeading(),
                {pui::View(pui::Color::black()),
                    pui::View(pui::Image::symbol(std::string(noContentSymbol)).resizable())
                        .frame(markerSize, markerSize)
                        .foregroundColor(pui::Color::white())
                        .padding(markerInset)});
        }
    }

    self.window_ = gtk::WindowHost::create(pui::makeView<FadingView>(self.fade_, content), options);
    if (!self.window_) {
        return nullptr;
    }
    if (self.player_) {
        // Playing starts once the set-up has returned.
        platform::DispatchQueue::main().async([player = self.player_] { player->play(); });
    }
    self.startEventMonitoring();
    return controller;
}

bool ScreenSaverWindowController::dismisses(gtk::InputEventKind kind)
{
    switch (kind) {
    case gtk::InputEventKind::pointerMotion:
    case gtk::InputEventKind::buttonPress:
    case gtk::InputEventKind::keyPress:
    case gtk::InputEventKind::scroll:
    case gtk::InputEventKind::gesture:
        return true;
    case gtk::InputEventKind::buttonRelease:
    case gtk::InputEventKind::keyRelease:
    case gtk::InputEventKind::modifierChange:
    case gtk::InputEventKind::touch:
    case gtk::InputEventKind::pointerEnter:
    case gtk::InputEventKind::pointerLeave:
        return false;
    }
    return false;
}

void ScreenSaverWindowController::applicationInput(const gtk::InputEvent& event)
{
    if (!dismisses(event.kind)) {
        return;
    }
    // Closing changes the list: work on a copy.
    const auto controllers = monitoringControllers();
    // The program's other windows report motion of the toolkit's own too (the screensaver
    // appearing over them, a window opening or closing under the resting pointer): motion ends the
    // screensaver only once the pointer has left where it rested when a screensaver showed.
    if (event.kind == gtk::InputEventKind::pointerMotion
        && std::ranges::none_of(controllers, [&](const auto& controller) { return controller->isUsersInput(event); })) {
        return;
    }
    if (!controllers.empty()) {
        Log::info("Screensaver dismissed by " + std::string(dismissingInputName(event.kind)));
        gtk::noteUsersInput();
    }
    for (const auto& controller : controllers) {
        controller->closeWindow();
    }
}

void ScreenSaverWindowController::startEventMonitoring()
{
    monitoring_ = true;
    monitoringControllers().push_back(shared_from_this());
    // Input in this window counts as input in the program; the windows close after the event's
    // dispatch has finished, not inside it.
    window_->setInputObserver([weak = weak_from_this()](const gtk::InputEvent& event) {
        auto self = weak.lock();
        if (self && self->tookRestingPointer(event)) {
            return;
        }
        if (self && self->isUsersInput(event)) {
            platform::DispatchQueue::main().async([event] { applicationInput(event); });
        }
    });
    didStopObserver_ = collaborators_.distributedCenter->addObserver(std::string(screenSaverDidStopNotification), {},
        platform::DispatchQueue::main(), [weak = weak_from_this()](const platform::Notification&) {
            if (auto self = weak.lock()) {
                Log::info("Screensaver stopped by its stop notice");
                self->closeWindow();
            }
        });
}

bool ScreenSaverWindowController::tookRestingPointer(const gtk::InputEvent& event)
{
    // Where a window is told of the pointer only once the pointer is over it (Wayland), the
    // window could not tell where it rested when it showed: the first motion the toolkit reports
    // in it, as it appears under the pointer, says where the pointer rests.
    if (restingPointer_ || event.kind != gtk::InputEventKind::pointerMotion) {
        return false;
    }
    restingPointer_ = pointerOnScreen();
    return restingPointer_.has_value();
}

bool ScreenSaverWindowController::isUsersInput(const gtk::InputEvent& event)
{
    if (!dismisses(event.kind)) {
        return false;
    }
    if (event.kind != gtk::InputEventKind::pointerMotion) {
        return true;
    }
    // The toolkit reports motion of its own where the pointer rests (when the window appears
    // under it, when the focus changes): only motion that has moved the pointer from where it
    // rested when the window showed (or first reported it, tookRestingPointer) is the user's. The
    // places are compared on the screen, as they are now: a window placed anew after it showed
    // leaves the pointer where it was.
    // Without a resting place, or without the pointer's place now, motion counts as the user's.
    const auto now = pointerOnScreen();
    if (!restingPointer_ || !now) {
        return true;
    }
    constexpr double tolerance = 0.5;
    return std::abs(now->x - restingPointer_->x) > tolerance || std::abs(now->y - restingPointer_->y) > tolerance;
}

std::optional<pui::Point> ScreenSaverWindowController::pointerOnScreen() const
{
    auto pointer = window_->pointerPosition();
    if (!pointer) {
        return std::nullopt;
    }
    // Where the toolkit cannot tell the window's place, the window's own coordinates stand in.
    if (const auto origin = window_->positionOnScreen()) {
        pointer->x += origin->x;
        pointer->y += origin->y;
    }
    return pointer;
}

void ScreenSaverWindowController::showWindow()
{
    if (!window_ || !window_->isOpen()) {
        return;
    }
    window_->present();
    restingPointer_ = pointerOnScreen();
    fade_->opacity.set(0);
    pui::withAnimation(pui::Animation::linear(fadeInSeconds), [&] { fade_->opacity.set(1); });
}

void ScreenSaverWindowController::closeWindow()
{
    if (!window_) {
        return;
    }
    if (monitoring_) {
        monitoring_ = false;
        window_->setInputObserver({});
        // Keeps this controller alive to the end of the call, whoever held it.
        auto self = shared_from_this();
        std::erase(monitoringControllers(), self);
    }
    if (didStopObserver_) {
        collaborators_.distributedCenter->removeObserver(didStopObserver_);
        didStopObserver_ = {};
    }
    pointerHidden_ = false;
    if (player_) {
        player_->pause();
    }
    window_->close();
}

void ScreenSaverWindowController::raiseWindow()
{
    if (window_ && window_->isOpen()) {
        window_->raise();
    }
}

void ScreenSaverWindowController::close()
{
    closeWindow();
}

} // namespace vitrane::app
