#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/modifiers/CascadeAnimationModifier.h"
#include "viewengine/page/CascadeAnimationController.h"

using namespace vitrane::ui;
using namespace std::chrono_literals;
using platform::ui::Color;
using platform::ui::Rect;
using platform::ui::View;
using platform::ui::ViewHost;
using testsupport::ui::advanceClock;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::sameColor;

namespace {

// Children start 40 points lower and invisible and come in over one linear second once their
// bottom is below y = 300.
CascadeAnimationInfo cascade()
{
    CascadeAnimationInfo info;
    info.isEnabled = true;
    info.startingYOffset = 40;
    info.startingOpacity = 0;
    info.bottomThreshold = 300;
    info.animationInfo.animationType = AnimationInfo::AnimationType::linear;
    info.animationInfo.duration = 1;
    return info;
}

// A red 100-point child named `id` with its top-left corner at (x, y) of a 600 x 600 window.
View child(const std::string& id, const CascadeAnimationInfo& info,
    const std::shared_ptr<CascadeAnimationController>& controller, double x, double y)
{
    return cascadeAnimationModifier(View(Color::red()).frame(100, 100).id(id), info, controller, false).offset(x, y);
}

View window(std::vector<View> children)
{
    return platform::ui::ZStack(platform::ui::Alignment::topLeading(), std::move(children))
        .frame(600, 600, platform::ui::Alignment::topLeading());
}

std::vector<foundation::UUID> pendingIds(const CascadeAnimationController& controller)
{
    std::vector<foundation::UUID> ids;
    for (const auto& task : controller.allAnimationTasks())
        ids.push_back(task.id);
    return ids;
}

} // namespace

TEST(CascadeAnimation, AChildOfACascadeThatIsOffStaysAsItIs)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    auto info = cascade();
    info.isEnabled = false;
    const auto controller = CascadeAnimationController::make(0.2);
    const View content = View(Color::red()).frame(100, 100);
    EXPECT_EQ(cascadeAnimationModifier(content, info, controller, false).description(), content.description());
    ViewHost host(window({child("c", info, controller, 0, 400)}), {600, 600});
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_TRUE(controller->allAnimationTasks().empty());
    EXPECT_TRUE(sameColor(host.render().pixel(50, 450), Color::red()));
}

TEST(CascadeAnimation, AChildRegistersOnlyOnceItsBottomIsPastTheThreshold)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    // The watch sees the child where it is drawn, 40 points lower than its place.
    const std::pair<double, std::size_t> cases[] = {{160, 0}, {161, 1}, {400, 1}};
    for (const auto& [top, tasks] : cases) {
        const auto controller = CascadeAnimationController::make(0.2);
        ViewHost host(window({child("c", cascade(), controller, 0, top)}), {600, 600});
        ASSERT_TRUE(pumpUntilIdle(host));
        EXPECT_EQ(controller->allAnimationTasks().size(), tasks) << top;
    }
}

TEST(CascadeAnimation, AChildWaitsInvisibleAndLowerUntilItsTaskRuns)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    const auto controller = CascadeAnimationController::make(0.2);
    ViewHost host(window({child("c", cascade(), controller, 0, 400)}), {600, 600});
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(host.presentedFrame("c"), (Rect{0, 440, 100, 100}));
    EXPECT_TRUE(sameColor(host.render().pixel(50, 490), Color::white()));

    advanceClock(host, 100ms); // the controller's first run
    advanceClock(host, 500ms);
    EXPECT_EQ(host.presentedFrame("c"), (Rect{0, 420, 100, 100}));
    EXPECT_TRUE(sameColor(host.render().pixel(50, 470), {1, 0.5 + Color::red().g / 2, 0.5 + Color::red().b / 2}));
    advanceClock(host, 600ms);
    EXPECT_EQ(host.presentedFrame("c"), (Rect{0, 400, 100, 100}));
    EXPECT_TRUE(sameColor(host.render().pixel(50, 450), Color::red()));
    EXPECT_TRUE(controller->allAnimationTasks().empty());
}

TEST(CascadeAnimation, AReplayingChildStartsOverWithANewTask)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    auto info = cascade();
    info.shouldReplay = true;
    const auto controller = CascadeAnimationController::make(0);
    auto top = std::make_shared<std::optional<platform::ui::State<double>>>();
    ViewHost host(testsupport::ui::bodyView([info, controller, top](platform::ui::BodyContext& context) {
        *top = context.state<double>(400);
        return window({child("c", info, controller, 0, ***top)});
    }),
        {600, 600});
    ASSERT_TRUE(pumpUntilIdle(host));
    const auto first = pendingIds(*controller);
    ASSERT_EQ(first.size(), 1u);
    advanceClock(host, 100ms);
    advanceClock(host, 1100ms);
    EXPECT_TRUE(sameColor(host.render().pixel(50, 450), Color::red()));

    (*top)->set(100); // bottom at 200, above the threshold: back to the start at once
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(host.presentedFrame("c"), (Rect{0, 140, 100, 100}));
    EXPECT_TRUE(pendingIds(*controller).empty());

    (*top)->set(400);
    ASSERT_TRUE(pumpUntilIdle(host));
    const auto second = pendingIds(*controller);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second.front(), first.front());
}

TEST(CascadeAnimation, WaitingChildrenComeTopRowFirstLeftToRight)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    auto info = cascade();
    info.bottomThreshold = 0;
    info.animationInfo = {}; // no animation: each child jumps into place on its turn
    const auto controller = CascadeAnimationController::make(1);
    // Laid out (and so registered) lowest first, then right, then left.
    ViewHost host(window({child("low", info, controller, 0, 300), child("right", info, controller, 300, 100),
                      child("left", info, controller, 0, 100)}),
        {600, 600});
    ASSERT_TRUE(pumpUntilIdle(host));
    const auto shown = [&](double x, double y) { return sameColor(host.render().pixel(x + 50, y + 50), Color::red()); };
    advanceClock(host, 100ms);
    EXPECT_TRUE(shown(0, 100));
    EXPECT_FALSE(shown(300, 100));
    EXPECT_FALSE(shown(0, 300));
    advanceClock(host, 1s);
    EXPECT_TRUE(shown(300, 100));
    EXPECT_FALSE(shown(0, 300));
    advanceClock(host, 1s);
    EXPECT_TRUE(shown(0, 300));
}

TEST(CascadeAnimation, OnlyCoordinatesThatFitTakeAPlaceInTheOrder)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const std::pair<double, std::optional<std::int64_t>> cases[] = {
        {12.9, 12},
        {-12.9, -12},
        {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
        {9223372036854775808.0, std::nullopt},
        {1e300, std::nullopt},
        {-1e300, std::nullopt},
        {nan, std::nullopt},
        {infinity, std::nullopt},
        {-infinity, std::nullopt},
    };
    for (const auto& [coordinate, order] : cases)
        EXPECT_EQ(CascadeAnimationModifier::orderValue(coordinate), order) << coordinate;
}
