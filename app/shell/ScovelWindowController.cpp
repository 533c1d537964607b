#include "app/shell/ScovelWindowController.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include <unicode/uloc.h>
#include <unistd.h>

#include "app/document/Document.h"
#include "app/shell/DocumentView.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "app/shell/RootViewController.h"
#include "app/shell/StartupErrorPage.h"
#include "app/shell/WindowManager.h"
#include "app/shell/WindowPlacement.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/SynchronizedTextOutputStream.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/gtk/WindowHost.h"
#include "platform/system/ServiceManager.h"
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

// Seconds since the process started, as the kernel counts them (in clock ticks); none when
// unreadable.
std::optional<double> secondsSinceProcessStart()
{
    std::ifstream statFile("/proc/self/stat");
    const std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces; the fields after it start with the state.
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    // The start time is the 22nd field; the 3rd (the state) is the first after the name.
    for (int index = 3; index < 22 && fields >> field; ++index) { }
    unsigned long long startTicks = 0;
    double uptime = 0;
    std::ifstream uptimeFile("/proc/uptime");
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!(fields >> startTicks) || !(uptimeFile >> uptime) || ticksPerSecond <= 0)
        return std::nullopt;
    return uptime - static_cast<double>(startTicks) / static_cast<double>(ticksPerSecond);
}

// One line per run, at the first frame of the first page window that shows the page whole (the
// fade-in ended; its earlier frames show it faint, the window's own first one not at all): how long
// the start took until a shopper sees the page.
void logFirstPageFrame(const std::string& pageName)
{
    static bool logged = false;
    if (logged)
        return;
    logged = true;
    std::string line = "First frame of page " + pageName;
    if (const auto elapsed = secondsSinceProcessStart()) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", *elapsed);
        line += std::string(" at ") + seconds + " s after the start";
    }
    Log::info(line);
    // Also for whoever started the program from a terminal: the log files are out of sight.
    foundation::logging::SynchronizedTextOutputStream::standardError()->write(line + "\n");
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

    // A page that cannot be read shows the program's error page naming the file and the reason,
    // never a blank window reported as shown.
    const auto refusal = packageDocument_->pageRefusal(*page_);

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
    pui::View content = refusal   ? startupErrorView("This page cannot be shown", *refusal)
        : documentViewController_ ? documentViewController_->documentView()
                                  : pui::View(pui::Color::clear());

    // The window as the description says: size and limits, opacity, decorations, place.
    styleMask_ = windowplacement::styleMask(windowData.appearance.style);
    const auto decorations = windowplacement::decorations(styleMask_);
    platform::gtk::WindowOptions options;
    options.title = windowData.titleBar.title;
    options.size = pui::Size{frame.width, frame.height};
    // The window manager holds the user's resizing to what the delegate allows: the limits, and
    // a fixed width or height kept as it is. The toolkit asks no delegate at each step of a
    // resize, so the delegate is asked once for the smallest and the largest size it allows,
    // which the window manager then keeps to (the delegate's answer is a clamp of each side).
    const pui::Size opened{frame.width, frame.height};
    const auto allowed = [&](pui::Size proposed) {
        return manager ? manager->windowWillResize(proposed, opened)
                       : windowplacement::clampedResize(frame, proposed, opened);
    };
    options.minimumSize = allowed(pui::Size{0, 0});
    options.maximumSize
        = allowed(pui::Size{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()});
    options.alpha = windowData.appearance.alpha;
    // A shopper sees no title bar nor its buttons: the kiosk's windows are never decorated,
    // whatever style the description names.
    options.decorated = false;
    options.closable = decorations.closable;
    options.resizable = decorations.resizable;
    options.background = isLanding ? pui::Color::clear() : pui::Color::white();
    window_ = platform::gtk::WindowHost::create(
        content.frame(frame.width, frame.height, pui::Alignment::topLeading()), std::move(options));
    if (window_ && manager) {
        place(*manager, frame, packageDirection(*package));
    }
    if (window_) {
        // The page is laid out at its description's size whatever size its window's content takes
        // (a window manager's resizing); said when it is first laid out and at each new size.
        window_->setResizedHandler([name = page_->settings->name(), opened](pui::Size size) {
            const auto points = [](pui::Size shown) {
                return std::to_string(std::lround(shown.width)) + " x " + std::to_string(std::lround(shown.height))
                    + " points";
            };
            Log::info("Page " + name + " is laid out at " + points(opened)
                + (size == opened ? std::string() : ", in a window of " + points(size)));
        });
        // Mapped, before it draws: the window manager raises the covering windows over it.
        window_->setMappedHandler([delegate] {
            if (auto owner = delegate.lock()) {
                owner->pageWindowMapped();
            }
        });
    }
    // The first frame of a page, or of its error page, that a shopper sees whole (the fade-in
    // ended: showWindow hands the window this at its last step) tells the service manager that the
    // program is ready: after the frame's line, so that the journal has them in that order.
    if (window_ && !refusal) {
        firstOpaqueFrame_ = [name = page_->settings->name()] {
            logFirstPageFrame(name);
            platform::ServiceManager::shared().notifyReady();
        };
    } else if (window_) {
        firstOpaqueFrame_ = [name = page_->settings->name(), reason = *refusal] {
            const std::string line = "Page " + name + " cannot be shown: " + reason;
            Log::info("Showing the error page of page " + name);
            foundation::logging::SynchronizedTextOutputStream::standardError()->write(line + "\n");
            platform::ServiceManager::shared().notifyReady();
        };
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
    // The delegate hears of the close with the window's identifier, and of its minimising and
    // restoring.
    window_->setClosedHandler([delegate, identifier = identifier_] {
        if (auto manager = delegate.lock()) {
            manager->windowWillClose(identifier);
        }
    });
    window_->setMinimizedHandler([delegate](bool minimized) {
        if (auto manager = delegate.lock()) {
            if (minimized) {
                manager->windowWillMiniaturize();
            } else {
                manager->windowDidDeminiaturize();
            }
        }
    });
    Log::debug("ScovelWindowController windowDidLoad");
}

platform::gtk::WindowHost* ScovelWindowController::window() const
{
    return window_ && window_->isOpen() ? window_.get() : nullptr;
}

void ScovelWindowController::showWindow(Opening opening)
{
    auto* window = this->window();
    if (!window) {
        return;
    }
    window->setContentOpacity(0);
    if (opening == Opening::beneathCoveringWindows) {
        window->showWithoutActivating();
    } else {
        window->present();
    }
    std::weak_ptr<bool> alive = alive_;
    for (int step = 1; step <= fadeSteps; ++step) {
        const double opacity = static_cast<double>(step) / fadeSteps;
        platform::DispatchQueue::main().asyncAfter(fadeDuration * opacity, [this, alive, opacity, step] {
            if (!alive.lock() || !this->window()) {
                return;
            }
            this->window()->setContentOpacity(opacity);
            if (step == fadeSteps && firstOpaqueFrame_) {
                this->window()->setFirstFrameHandler(std::move(firstOpaqueFrame_));
                firstOpaqueFrame_ = nullptr;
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
