#include "app/shell/ScovelWindowController.h"

#include <unicode/uloc.h>

#include "app/shell/Document.h"
#include "app/shell/DocumentView.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "app/shell/RootViewController.h"
#include "app/shell/WindowManager.h"
#include "app/shell/WindowPlacement.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/description/Primitives.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::app {

using foundation::logging::Log;
namespace pui = platform::ui;

namespace {

// The fade-in is drawn in this many steps over its duration.
constexpr int fadeSteps = 18;

pui::LayoutDirection packageDirection(const core::Package& package)
{
    return uloc_isRightToLeft(package.currentLocale().c_str()) ? pui::LayoutDirection::rightToLeft
                                                               : pui::LayoutDirection::leftToRight;
}

} // namespace

ScovelWindowController::ScovelWindowController(
    std::shared_ptr<Document> document, std::shared_ptr<core::Page> page, const std::weak_ptr<WindowManager>& delegate)
    : packageDocument_(std::move(document))
    , page_(std::move(page))
{
    Log::debug("ScovelWindowController init: window for " + page_->settings->name());
    const auto& windowData = page_->settings->windowData;
    const auto& frame = windowData.appearance.frame;
    const auto& package = packageDocument_->package();
    const bool isLanding = page_->identifier() == package->settings()->landingPage();
    identifier_ = windowData.id.uuidString();

    // The full-screen content shows the same page; the window gets a document view of its own.
    auto pageRoot = page_->decodedViewData();
    if (!pageRoot) {
        pageRoot = std::make_shared<ui::ViewData>();
    }
    auto manager = delegate.lock();
    auto root = manager ? manager->rootViewController() : nullptr;
    if (root && root->documentViewController()) {
        root->documentViewController()->displayModel()->pageViewData = pageRoot;
    }
    if (root) {
        documentViewController_ = root->makeDocumentViewController(packageDocument_, manager->lifecycle());
        documentViewController_->displayModel()->pageViewData = pageRoot;
    }
    pui::View content = documentViewController_ ? documentViewController_->documentView()
                                                : pui::View(pui::Color::clear());

    // The window as the description says: size and limits, opacity, decorations, place.
    styleMask_ = windowplacement::styleMask(windowData.appearance.style);
    const auto decorations = windowplacement::decorations(styleMask_);
    platform::gtk::WindowOptions options;
    options.title = windowData.titleBar.title;
    options.size = pui::Size{frame.width, frame.height};
    options.minimumSize = pui::Size{frame.minWidth, frame.minHeight};
    options.maximumSize = pui::Size{frame.maxWidth, frame.maxHeight};
    options.alpha = windowData.appearance.alpha;
    options.decorated = decorations.decorated;
    options.closable = decorations.closable;
    options.resizable = decorations.resizable;
    options.background = isLanding ? pui::Color::clear() : pui::Color::white();
    window_ = platform::gtk::WindowHost::create(
        content.frame(frame.width, frame.height, pui::Alignment::topLeading()), std::move(options));
    if (window_ && manager) {
        place(*manager, frame, packageDirection(*package));
    }
    windowDidLoad(delegate);
}

void ScovelWindowController::place(
    WindowManager& manager, const ui::WindowData::Appearance::Frame& frame, pui::LayoutDirection direction)
{
    const auto display = manager.placementDisplay();
    if (!display) {
        return;
    }
    window_->align(windowplacement::windowAlignment(frame.alignment), direction, *display, *manager.displays());
    const auto aligned = window_->placedPosition();
    if (!aligned) {
        return;
    }
    // The offsets move the window right (left in right-to-left) and down by offsetY and the
    // menu bar's height; offsetOrigin counts y upwards, X11 downwards.
    const pui::Point moved
        = windowplacement::offsetOrigin({aligned->x, -aligned->y}, frame.offsetX, frame.offsetY, direction);
    window_->setPositionOnScreen({moved.x, -moved.y});
    placement_ = window_->placedPosition();
}

ScovelWindowController::~ScovelWindowController()
{
    *alive_ = false;
    if (window_) {
        window_->setClosedHandler({});
    }
}

void ScovelWindowController::windowDidLoad(const std::weak_ptr<WindowManager>& delegate)
{
    if (!window_) {
        return;
    }
    // The delegate hears of the close with the window's identifier.
    window_->setClosedHandler([delegate, identifier = identifier_] {
        if (auto manager = delegate.lock()) {
            manager->windowWillClose(identifier);
        }
    });
    Log::debug("ScovelWindowController windowDidLoad");
}

platform::gtk::WindowHost* ScovelWindowController::window() const
{
    return window_ && window_->isOpen() ? window_.get() : nullptr;
}

void ScovelWindowController::showWindow()
{
    auto* window = this->window();
    if (!window) {
        return;
    }
    window->setContentOpacity(0);
    window->present();
    std::weak_ptr<bool> alive = alive_;
    for (int step = 1; step <= fadeSteps; ++step) {
        const double opacity = static_cast<double>(step) / fadeSteps;
        platform::DispatchQueue::main().asyncAfter(fadeDuration * opacity, [this, alive, opacity] {
            if (alive.lock() && this->window()) {
                this->window()->setContentOpacity(opacity);
            }
        });
    }
}

void ScovelWindowController::close()
{
    if (auto* window = this->window()) {
        window->close();
    }
}

pui::View roundedRectShadowView(const pui::View& content)
{
    // The light appearance's window background.
    constexpr pui::Color windowBackground{0.925, 0.925, 0.925, 1};
    // The rounded view has the window's bounds whatever size the content asks for.
    return content
        .frame(pui::FrameBounds{.minWidth = 0, .maxWidth = pui::infinity, .minHeight = 0, .maxHeight = pui::infinity})
        .background(pui::View(windowBackground))
        .clipShape(pui::Shape::roundedRectangle(roundedWindowCornerRadius))
        .shadow(pui::Color{0, 0, 0, 0.5}, 5, 0, 2)
        .padding(roundedWindowShadowMargin);
}

std::unique_ptr<platform::gtk::WindowHost> makeContinuousCornersWindow(
    const pui::View& content, platform::gtk::WindowOptions options)
{
    options.background = pui::Color::clear();
    options.decorated = false;
    return platform::gtk::WindowHost::create(roundedRectShadowView(content), std::move(options));
}

} // namespace vitrane::app
