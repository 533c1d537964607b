#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform::gtk {
class WindowHost;
}

namespace vitrane::app {

// The cover of the screen outside the store's opening hours: opaque black in both modes, in quiet
// hours with the invitation to tap centred on it. It shows in a full-screen window of its own,
// above the program's other windows. In quiet hours a tap anywhere closes that window and uncovers
// the content beneath; the blackout cover takes taps and stays until normal mode. Main thread only.
class OverlayView : public std::enable_shared_from_this<OverlayView> {
public:
    enum class Mode { blackout, quietHours };

    static constexpr std::string_view quietHoursMessageKey = "QVA.quiethours.message";
    static constexpr std::string_view quietHoursMessageDefault = "Tap to turn on the screen";
    static constexpr double messageFontSize = 30;

    // Looks a text up by key with its default (the localisation manager's default locale).
    using Localizer = std::function<std::string(std::string_view key, std::string_view defaultValue)>;

    // A cover of `frame` (origin (0, 0) and the main screen's size).
    static std::shared_ptr<OverlayView> make(Mode mode, platform::ui::Rect frame, Localizer localizer = {});
    ~OverlayView();
    OverlayView(const OverlayView&) = delete;
    OverlayView& operator=(const OverlayView&) = delete;

    Mode mode() const { return mode_; }
    const platform::ui::Rect& frame() const { return frame_; }

    // The quiet-hours message, looked up on the first read and kept.
    const std::string& quietHoursField();
    bool hasQuietHoursField() const { return quietHoursField_.has_value(); }

    // What the cover draws; in quiet hours a tap closes the window it is in.
    platform::ui::View body();

    // Shows the cover in a full-screen window, kept above the program's other windows and raised
    // last; false when no window could be opened.
    bool showInWindow();
    // The cover's window while it is open; null otherwise.
    platform::gtk::WindowHost* window() const;
    // Closes the cover's window; nothing when it is not open.
    void closeWindow();
    // Raises the window, when it shows, over the program's other windows.
    void raiseWindow() const;

private:
    OverlayView(Mode mode, platform::ui::Rect frame, Localizer localizer);

    Mode mode_;
    platform::ui::Rect frame_;
    Localizer localizer_;
    std::optional<std::string> quietHoursField_;
    std::unique_ptr<platform::gtk::WindowHost> window_;
};

// The badge over the application's icon: a green disc filling the space it is given, with a white
// play sign 16 points wide, 2 points right of the centre. No dock tile shows it here.
platform::ui::View dockIconOverlay();

} // namespace vitrane::app
