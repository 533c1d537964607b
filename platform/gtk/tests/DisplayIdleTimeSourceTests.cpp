#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <string>

#include "platform/gtk/DisplayIdleTimeSource.h"
#include "platform/gtk/Gtk.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/description/Primitives.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/WaylandCompositor.h"
#include "testsupport/gtk/WindowTestSupport.h"

using platform::gtk::DisplayIdleTimeSource;
using platform::gtk::WindowHost;
using testsupport::runMainLoopUntil;

namespace {

std::unique_ptr<WindowHost> shownWindow()
{
    platform::gtk::WindowOptions options;
    options.size = platform::ui::Size{300, 200};
    auto window = WindowHost::create(platform::ui::View(platform::ui::Color::white()), options);
    if (window && !testsupport::gtk::presentAndWait(*window))
        return nullptr;
    return window;
}

// The idle time grows while nobody touches anything, and a key starts it again.
void idleGrowsAndAKeyEndsIt(DisplayIdleTimeSource& source, const std::function<bool()>& typeKey)
{
    ASSERT_TRUE(runMainLoopUntil([&] { return source.idleSeconds().value_or(0) > 1.0; }, std::chrono::seconds(30)));
    ASSERT_TRUE(typeKey());
    EXPECT_TRUE(runMainLoopUntil([&] { return source.idleSeconds().value_or(99) < 0.9; }, std::chrono::seconds(30)))
        << source.idleSeconds().value_or(-1);
}

} // namespace

// Each suite runs in a process of its own: the toolkit opens one display a process.
TEST(DisplayIdleOnX11, TheXServersCountAnswers)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    auto window = shownWindow();
    ASSERT_TRUE(window);
    DisplayIdleTimeSource source;
    EXPECT_EQ(source.kind(), "x11");
    idleGrowsAndAKeyEndsIt(
        source, [] { return testsupport::gtk::sendKey(XK_space, true) && testsupport::gtk::sendKey(XK_space, false); });
}

// In a kiosk compositor that offers no idle count, the program's own windows tell. (Neither
// compositor here offers a keyboard to type on: the input side is the X11 case's controller.)
TEST(DisplayIdleOnWayland, InAKioskCompositorTheProgramsOwnWindowsCount)
{
    std::string why;
    auto compositor = testsupport::gtk::WaylandCompositor::start(testsupport::gtk::WaylandCompositor::Kind::cage, why);
    ASSERT_TRUE(compositor) << why;
    for (const auto& [name, value] : compositor->clientEnvironment())
        setenv(name.c_str(), value.c_str(), 1);
    unsetenv("DISPLAY");
    auto window = shownWindow();
    ASSERT_TRUE(window);
    DisplayIdleTimeSource source;
    EXPECT_EQ(source.kind(), "windows");
    EXPECT_TRUE(runMainLoopUntil([&] { return source.idleSeconds().value_or(0) > 1.0; }, std::chrono::seconds(30)));
}
