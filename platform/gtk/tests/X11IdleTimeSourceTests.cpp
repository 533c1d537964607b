#include "platform/gtk/X11IdleTimeSource.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/gtk/WindowHost.h"
#include "platform/ui/description/Primitives.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/WindowTestSupport.h"

namespace {

using namespace std::chrono_literals;
using platform::gtk::InputEventKind;

class X11InputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::gtk::usePrivateDisplay()); }
};

TEST_F(X11InputTest, TheServersIdleTimeGrowsWithoutInputAndInputResetsIt)
{
    auto source = platform::gtk::makeX11IdleTimeSource();
    ASSERT_TRUE(testsupport::gtk::movePointerTo(10, 10));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return source->idleSeconds().value_or(99) < 0.5; }));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return source->idleSeconds().value_or(0) >= 0.6; }, 5s))
        << "the idle time grows while nobody comes";
    ASSERT_TRUE(testsupport::gtk::movePointerTo(50, 60));
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return source->idleSeconds().value_or(99) < 0.5; }, 2s))
        << "pointer motion through XTEST resets it";
}

TEST_F(X11InputTest, WithoutADisplayTheSourceAnswersNone)
{
    auto source = platform::gtk::makeX11IdleTimeSource(":9999");
    EXPECT_EQ(source->idleSeconds(), std::nullopt);
}

TEST_F(X11InputTest, TheInputObserverHearsEveryEventKindBeforeTheWindowHandlesIt)
{
    platform::gtk::WindowOptions options;
    options.size = platform::ui::Size{400, 300};
    auto window = platform::gtk::WindowHost::create(platform::ui::View(platform::ui::Color::white()), options);
    ASSERT_TRUE(window);
    std::vector<InputEventKind> heard;
    window->setInputObserver([&](const platform::gtk::InputEvent& event) { heard.push_back(event.kind); });
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    const auto saw = [&](InputEventKind kind) {
        return testsupport::runMainLoopUntil(
            [&] { return std::find(heard.begin(), heard.end(), kind) != heard.end(); }, 5s);
    };
    testsupport::gtk::click(*window, {100, 100});
    EXPECT_TRUE(saw(InputEventKind::buttonPress));
    EXPECT_TRUE(saw(InputEventKind::buttonRelease));
    testsupport::gtk::pressKey(*window, XK_a);
    EXPECT_TRUE(saw(InputEventKind::keyPress));
    EXPECT_TRUE(saw(InputEventKind::keyRelease));
    testsupport::gtk::pressKey(*window, XK_Shift_L);
    EXPECT_TRUE(saw(InputEventKind::modifierChange));
    testsupport::gtk::wheel(*window, {100, 100}, true);
    EXPECT_TRUE(saw(InputEventKind::scroll));
    testsupport::gtk::drag(*window, {100, 100}, {200, 150});
    EXPECT_TRUE(saw(InputEventKind::pointerMotion));
    window->setInputObserver({});
    heard.clear();
    testsupport::gtk::click(*window, {100, 100});
    testsupport::runMainLoopUntil([] { return false; }, 200ms);
    EXPECT_TRUE(heard.empty()) << "an empty observer hears nothing";
}

} // namespace
