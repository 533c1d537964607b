#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/Result.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform::gtk {
class WindowHost;
}

namespace vitrane::examples {

struct PageDisplay;

// How the kiosk was asked to run.
struct KioskOptions {
    std::filesystem::path package;
    // The page's name (or identifier); the package's start page when absent.
    std::optional<std::string> page;
    // The window's size in points; full screen when absent.
    std::optional<platform::ui::Size> size;
    // Kiosk behaviour: no pointer, above other windows, Escape and the window manager's close
    // ignored.
    bool kiosk = false;
    // The package's store's default locale when absent.
    std::optional<std::string> locale;
    bool help = false;
};

// Reads the command line (without the program name): --page NAME, --size WxH, --package FOLDER,
// --locale ID, --kiosk, --help. The package is the example package unless one is named. Fails with
// the reason for an unknown option, a missing value or a size that is not two positive numbers.
foundation::Result<KioskOptions, std::string> parseKioskArguments(const std::vector<std::string_view>& arguments);

// What --help prints.
std::string kioskUsage();

// Opens the window that shows the page: full screen, or at the size asked for. Outside kiosk mode
// the window's close button and an Escape the page did not use (no sheet or pop-up to close, no
// field being edited) close it. Null when no display can be opened.
std::unique_ptr<platform::gtk::WindowHost> openKioskWindow(const KioskOptions& options, const PageDisplay& display);

// Shows the page until the window closes, with the package's web session (ExampleWebSession)
// started for it; the program's exit status: 1 when an error page was shown (or no window could
// be opened), else 0.
int runKiosk(const KioskOptions& options);

} // namespace vitrane::examples
