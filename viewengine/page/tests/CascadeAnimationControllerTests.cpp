#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/runtime/Transaction.h"
#include "testsupport/MainLoop.h"
#include "viewengine/page/CascadeAnimationController.h"

using namespace std::chrono_literals;
using vitrane::ui::CascadeAnimationController;

namespace {

// Moves the manual clock and runs what became due on the main queue.
void advance(platform::ManualClock& clock, std::chrono::milliseconds by)
{
    clock.advance(by);
    testsupport::drainMainLoop();
}

} // namespace

TEST(CascadeAnimationController, TasksRunInReadingOrderOneAtATime)
{
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    const auto controller = CascadeAnimationController::make(0.2);
    std::vector<std::string> ran;
    const auto task = [&](std::string name) {
        return [&ran, name] {
            // Each task is its own animated change.
            EXPECT_TRUE(platform::ui::currentTransactionAnimation().has_value());
            ran.push_back(name);
        };
    };
    controller->addTask(0, 100, std::nullopt, task("(100, 0)"));
    controller->addTask(50, 0, std::nullopt, task("(0, 50)"));
    controller->addTask(10, 0, platform::ui::Animation::standard(), task("(0, 10)"));
    controller->addTask(10, 0, std::nullopt, task("(0, 10) second"));

    advance(clock, 99ms);
    EXPECT_TRUE(ran.empty());
    // The first task runs a tenth of a second after the adds; the later kicks find it pausing.
    advance(clock, 1ms);
    EXPECT_EQ(ran, std::vector<std::string>{"(0, 10)"});
    EXPECT_TRUE(controller->animationInProgress());
    advance(clock, 199ms);
    EXPECT_EQ(ran.size(), 1u);
    advance(clock, 1ms);
    advance(clock, 200ms);
    advance(clock, 200ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"(0, 10)", "(0, 10) second", "(0, 50)", "(100, 0)"}));
    advance(clock, 200ms);
    EXPECT_FALSE(controller->animationInProgress());
}

TEST(CascadeAnimationController, WithoutAPauseAllRunInOneTurn)
{
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    const auto controller = CascadeAnimationController::make(0);
    int ran = 0;
    for (int i = 0; i < 3; ++i)
        controller->addTask(0, i, std::nullopt, [&] { ++ran; });
    clock.advance(100ms);
    // One delivery turn: the first due kick runs all of them.
    testsupport::drainMainLoop();
    EXPECT_EQ(ran, 3);
    EXPECT_FALSE(controller->animationInProgress());
}

TEST(CascadeAnimationController, RemovedTasksAndResetStopTheChain)
{
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    auto controller = CascadeAnimationController::make(0.5);
    int ran = 0;
    const auto removed = controller->addTask(0, 0, std::nullopt, [&] { ran += 100; });
    controller->addTask(0, 1, std::nullopt, [&] { ++ran; });
    controller->addTask(0, 2, std::nullopt, [&] { ++ran; });
    controller->removeTask(removed);
    controller->removeTask(foundation::UUID::random());
    EXPECT_EQ(controller->allAnimationTasks().size(), 2u);
    advance(clock, 100ms);
    EXPECT_EQ(ran, 1);

    // Reset during the pause: the chain stops until the next task comes.
    controller->reset();
    advance(clock, 500ms);
    EXPECT_EQ(ran, 1);
    controller->addTask(0, 0, std::nullopt, [&] { ++ran; });
    advance(clock, 100ms);
    EXPECT_EQ(ran, 2);

    // A controller released while kicks wait is simply gone.
    controller->addTask(0, 0, std::nullopt, [&] { ++ran; });
    controller.reset();
    advance(clock, 1000ms);
    EXPECT_EQ(ran, 2);
}
