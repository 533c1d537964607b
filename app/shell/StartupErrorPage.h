#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/description/View.h"

namespace platform::gtk {
class WindowHost;
}

namespace vitrane::app {

// What a person sees when the start leaves nothing to show (a builder's package that cannot be
// used, a folder that cannot be made): a window naming what failed and where, full screen. The
// same text goes to the application log. Main thread only.
class StartupErrorPage {
public:
    StartupErrorPage();
    ~StartupErrorPage();
    StartupErrorPage(const StartupErrorPage&) = delete;
    StartupErrorPage& operator=(const StartupErrorPage&) = delete;

    // Logs the reason and shows it; a later reason replaces the one shown. Without a display the
    // log line is all there is.
    void show(const std::string& reason);
    // The reason shown last; none while nothing failed.
    const std::optional<std::string>& reason() const { return reason_; }
    void close();

private:
    std::unique_ptr<platform::gtk::WindowHost> window_;
    std::optional<std::string> reason_;
};

// The page itself: a title over the reason, dark text on a light background, from the top-left.
platform::ui::View startupErrorView(std::string_view title, std::string_view reason);

} // namespace vitrane::app
