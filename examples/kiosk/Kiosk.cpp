#include "examples/kiosk/Kiosk.h"

#include <charconv>
#include <cmath>
#include <iostream>

#include "examples/sample/ExamplePackage.h"
#include "examples/sample/PageDisplay.h"
#include "examples/web/ExampleWebSession.h"
#include "platform/gtk/WindowHost.h"

namespace vitrane::examples {

namespace {

// "1280x800": two positive, finite numbers of points.
std::optional<platform::ui::Size> parseSize(std::string_view text)
{
    const auto separator = text.find('x');
    if (separator == std::string_view::npos)
        return std::nullopt;
    auto number = [](std::string_view part) -> std::optional<double> {
        double value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (error != std::errc() || end != part.data() + part.size() || !std::isfinite(value) || value < 1
            || value > 16384)
            return std::nullopt;
        return value;
    };
    const auto width = number(text.substr(0, separator));
    const auto height = number(text.substr(separator + 1));
    if (!width || !height)
        return std::nullopt;
    return platform::ui::Size{*width, *height};
}

} // namespace

std::string kioskUsage()
{
    return "Usage: showroom [--page NAME] [--size WIDTHxHEIGHT] [--package FOLDER] [--locale ID] [--kiosk]\n"
           "Shows a page of a content package full screen (the example package's landing page by default).\n"
           "  --page NAME       the page with this name or identifier\n"
           "  --size WxH        a window of this size in points instead of full screen\n"
           "  --package FOLDER  another package folder (its runtime preview selections beside it, FOLDER.rtps)\n"
           "  --locale ID       a locale of the package's store (default: the store's own)\n"
           "  --kiosk           no pointer, stays on top; Escape and the close button do nothing\n"
           "Escape closes the sheet or pop-up on top; with none shown, Escape or closing the window\n"
           "quits (not in kiosk mode).\n";
}

foundation::Result<KioskOptions, std::string> parseKioskArguments(const std::vector<std::string_view>& arguments)
{
    using Outcome = foundation::Result<KioskOptions, std::string>;
    KioskOptions options;
    options.package = examplePackageFolder();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--kiosk") {
            options.kiosk = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        if (argument != "--page" && argument != "--size" && argument != "--package" && argument != "--locale")
            return Outcome::failure("Unknown option \"" + std::string(argument) + "\".");
        if (i + 1 == arguments.size())
            return Outcome::failure(std::string(argument) + " needs a value.");
        const std::string_view value = arguments[++i];
        if (argument == "--page") {
            options.page = std::string(value);
        } else if (argument == "--size") {
            options.size = parseSize(value);
            if (!options.size)
                return Outcome::failure(
                    "--size takes WIDTHxHEIGHT in points, such as 1280x800; not \"" + std::string(value) + "\".");
        } else if (argument == "--package") {
            options.package = std::filesystem::path(value);
        } else {
            options.locale = std::string(value);
        }
    }
    return Outcome::success(std::move(options));
}

std::unique_ptr<platform::gtk::WindowHost> openKioskWindow(const KioskOptions& options, const PageDisplay& display)
{
    platform::gtk::WindowOptions window;
    window.title = "VitraneApp";
    window.size = options.size;
    window.hideCursor = options.kiosk;
    window.keepAbove = options.kiosk;
    window.refuseClose = options.kiosk;
    auto host = platform::gtk::WindowHost::create(display.view, window);
    if (!host)
        return nullptr;
    if (!options.kiosk) {
        // The window hears only the keys its views left: an Escape that closed a sheet or
        // ended the editing of a field never gets here.
        auto* raw = host.get();
        host->setKeyHandler([raw](const platform::gtk::KeyEvent& key) {
            if (!key.pressed || key.name != "Escape")
                return false;
            raw->close();
            return true;
        });
    }
    return host;
}

int runKiosk(const KioskOptions& options)
{
    // Web-content nodes show the package's web sites through the bridge's session.
    const ExampleWebSession webSession(options.package);
    const PageDisplay display = displayPackagePage(options.package, options.page, options.locale);
    webSession.preload(display);
    if (display.error)
        std::cerr << "showroom: " << *display.error << "\n";
    auto window = openKioskWindow(options, display);
    if (!window) {
        std::cerr << "showroom: no display to open a window on (is DISPLAY set?).\n";
        return 1;
    }
    window->present();
    window->runUntilClosed();
    // The error page was shown for a person to read; whoever started the program learns of it too.
    return display.error ? 1 : 0;
}

} // namespace vitrane::examples
