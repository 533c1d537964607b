#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/graphics/Geometry.h"
#include "viewengine/node/WindowData.h"

#include "platform/ui/description/View.h"

namespace platform::gtk {
class WindowHost;
struct WindowOptions;
} // namespace platform::gtk
namespace vitrane::core {
class Page;
}

namespace vitrane::app {

class Document;
class DocumentViewController;
class WindowManager;

// The window of one package page, made as the page's window description says: its size and size
// limits, opacity, decorations (title bar, close button, resizing), identifier (the description's
// id in upper case) and place on the built-in or primary screen by the description's alignment
// and offsets. It shows the page in a document view of its own and fades in over 0.3 s when shown;
// the landing page's window has a clear background. The full-screen content shows the same page.
// Main thread only.
class ScovelWindowController {
public:
    static constexpr double fadeDuration = 0.3;

    // Makes the window (not shown yet) for the page, with the window manager as its delegate.
    ScovelWindowController(std::shared_ptr<Document> document, std::shared_ptr<core::Page> page,
        const std::weak_ptr<WindowManager>& delegate);
    ~ScovelWindowController();
    ScovelWindowController(const ScovelWindowController&) = delete;
    ScovelWindowController& operator=(const ScovelWindowController&) = delete;

    const std::shared_ptr<core::Page>& page() const { return page_; }
    // The window while it is open; null when it could not be made or has closed.
    platform::gtk::WindowHost* window() const;
    // The window's identifier: the description's id as upper-case text.
    const std::string& identifier() const { return identifier_; }
    // The description's style bits as the window was made with them.
    std::uint32_t styleMask() const { return styleMask_; }
    // Where the window was put (X11 top-left corner), offsets included; none when no screen was
    // found.
    const std::optional<platform::ui::Point>& placement() const { return placement_; }
    const std::shared_ptr<DocumentViewController>& documentViewController() const { return documentViewController_; }

    // Shows the window and fades its content in from 0 to 1 over fadeDuration. Beneath covering
    // windows (the screensaver's, the blackout's), it opens without raising itself or taking the
    // keyboard focus, and the window manager raises the covering windows when it is mapped.
    enum class Opening { inFront, beneathCoveringWindows };
    void showWindow(Opening opening = Opening::inFront);
    // Closes the window; the delegate hears of it.
    void close();

private:
    // Aligns the window on the manager's placement display, then moves it by the offsets.
    void place(WindowManager& manager, const ui::WindowData::Appearance::Frame& frame,
        platform::ui::LayoutDirection direction);
    void windowDidLoad(const std::weak_ptr<WindowManager>& delegate);

    std::shared_ptr<Document> packageDocument_;
    std::shared_ptr<core::Page> page_;
    std::string identifier_;
    std::uint32_t styleMask_ = 0;
    std::optional<platform::ui::Point> placement_;
    std::shared_ptr<DocumentViewController> documentViewController_;
    std::unique_ptr<platform::gtk::WindowHost> window_;
    // Run once after the first frame with the content fully opaque: the start's line and the
    // service manager's ready.
    std::function<void()> firstOpaqueFrame_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The rounded-corner window: a clear, see-through window whose content is `content` on the
// window-background colour, clipped to corners of radius 10 and casting a black shadow (opacity
// 0.5, radius 5, 2 points down). The shadow needs room: the content is inset by that margin.
inline constexpr double roundedWindowCornerRadius = 10;
inline constexpr double roundedWindowShadowMargin = 8;
platform::ui::View roundedRectShadowView(const platform::ui::View& content);
std::unique_ptr<platform::gtk::WindowHost> makeContinuousCornersWindow(
    const platform::ui::View& content, platform::gtk::WindowOptions options);

} // namespace vitrane::app
