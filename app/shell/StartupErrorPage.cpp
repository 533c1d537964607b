#include "app/shell/StartupErrorPage.h"

#include <limits>

#include "foundation/logging/Log.h"
#include "foundation/logging/SynchronizedTextOutputStream.h"
#include "platform/gtk/WindowHost.h"
#include "platform/system/ServiceManager.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"

namespace vitrane::app {

namespace {

constexpr std::string_view pageTitle = "VitraneApp cannot show its content";

} // namespace

platform::ui::View startupErrorView(std::string_view title, std::string_view reason)
{
    const platform::ui::Color ink = platform::ui::Color::rgba8(0x1B, 0x2A, 0x4E);
    return platform::ui::VStack(platform::ui::HorizontalAlignment::leading, 16,
        {
            platform::ui::View(platform::ui::Text(std::string(title))).font(platform::ui::Font::system(34, platform::ui::FontWeight::bold)).id("errorTitle"),
            platform::ui::View(platform::ui::Text(std::string(reason))).font(platform::ui::Font::system(17)).id("errorReason"),
        })
        .foregroundColor(ink)
        .padding(48)
        .frame(platform::ui::FrameBounds{.maxWidth = std::numeric_limits<double>::infinity(),
                   .maxHeight = std::numeric_limits<double>::infinity()},
            platform::ui::Alignment::topLeading())
        .background(platform::ui::View(platform::ui::Color::rgba8(0xFF, 0xF4, 0xE0)));
}

StartupErrorPage::StartupErrorPage() = default;

StartupErrorPage::~StartupErrorPage()
{
    close();
}

void StartupErrorPage::show(const std::string& reason)
{
    foundation::logging::Log::error("Start-up failed: " + reason);
    // Also for whoever started the program from a terminal: the log files are out of sight.
    foundation::logging::SynchronizedTextOutputStream::standardError()->write("Start-up failed: " + reason + "\n");
    reason_ = reason;
    close();
    platform::gtk::WindowOptions options;
    options.title = "VitraneApp";
    window_ = platform::gtk::WindowHost::create(startupErrorView(pageTitle, reason), options);
    if (window_) {
        foundation::logging::Log::info("Showing the start-up error page");
        // What the start shows instead of a page: the program is ready for its service manager.
        window_->setFirstFrameHandler([] { platform::ServiceManager::shared().notifyReady(); });
        window_->present();
    }
}

void StartupErrorPage::close()
{
    if (window_) {
        window_->close();
        window_.reset();
    }
}

} // namespace vitrane::app
