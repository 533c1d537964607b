#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "foundation/sequencing/SequenceManager.h"
#include "testsupport/MainLoop.h"

using namespace foundation;

namespace {

struct StepError {
    std::string description() const { return "step failed"; }
};

using Events = std::vector<std::string>;

// Steps record their start and wait for the test to complete them; every
// delivery and notice is recorded as an event.
class SequenceManagerTest : public ::testing::Test {
protected:
    SequenceManagerTest()
    {
        manager.setMessageSink(
            [this](std::string_view message) { events.push_back("notice: " + std::string(message)); });
    }

    // Nothing queued may outlive the test.
    ~SequenceManagerTest() override { testsupport::drainMainLoop(); }

    SequenceManager::Step step(const std::string& name)
    {
        return [this, name](SequenceManager, SequenceManager::StepCompletion completion) {
            events.push_back("start " + name);
            pending[name] = std::move(completion);
        };
    }

    void execute()
    {
        manager.execute(
            [this](float progress) {
                char text[16];
                std::snprintf(text, sizeof text, "%.2f", progress);
                events.push_back(std::string("progress ") + text);
            },
            [this] { events.push_back("cancelled"); },
            [this](const TaskOutcome& outcome) {
                events.push_back(outcome.isSuccess() ? "success" : "failure: " + outcome.error()->description());
            });
    }

    void finish(const std::string& name, TaskOutcome outcome = {}) { pending.at(name)(std::move(outcome)); }

    Events takeEvents()
    {
        testsupport::drainMainLoop();
        return std::exchange(events, {});
    }

    SequenceManager manager;
    Events events;
    std::map<std::string, SequenceManager::StepCompletion> pending;
};

} // namespace

TEST_F(SequenceManagerTest, SingleStepsRunOneAfterTheOtherAndGroupsTogether)
{
    manager.addStep(step("A"));
    manager.addGroup([&] {
        manager.addStep(step("G1"));
        manager.addStep(step("G2"));
        manager.addStep(step("G3"));
    });
    manager.addStep(step("B"));
    execute();
    EXPECT_TRUE(manager.isRunning());
    EXPECT_EQ(takeEvents(), (Events{"start A"}));
    finish("A");
    EXPECT_EQ(takeEvents(), (Events{"progress 0.20", "start G1", "start G2", "start G3"}));
    finish("G3");
    finish("G1");
    EXPECT_EQ(takeEvents(), (Events{"progress 0.40", "progress 0.60"}));
    finish("G2");
    EXPECT_EQ(takeEvents(), (Events{"progress 0.80", "start B"}));
    finish("B");
    // The last progress finds the run ended and is dropped, as is the callback.
    EXPECT_EQ(takeEvents(), (Events{"success"}));
    EXPECT_FALSE(manager.isRunning());
}

TEST_F(SequenceManagerTest, OptionalFailureContinuesAndRequiredFailureEndsTheRun)
{
    manager.addStep(step("optional"), true);
    manager.addSimpleStep([this](SequenceManager, std::function<void()> done) {
        events.push_back("simple");
        done();
    });
    manager.addGroup([&] {
        manager.addStep(step("G1"));
        manager.addStep(step("G2"));
    });
    manager.addStep(step("never"));
    execute();
    takeEvents();
    finish("optional", TaskOutcome::failure(StepError{}));
    EXPECT_EQ(takeEvents(), (Events{"progress 0.20", "simple", "progress 0.40", "start G1", "start G2"}));
    finish("G2", TaskOutcome::failure(StepError{}));
    EXPECT_EQ(takeEvents(), (Events{"failure: step failed"}));
    // G1 belongs to the ended run.
    finish("G1");
    EXPECT_EQ(takeEvents(), (Events{"notice: We're getting a call from a previous run. Ignoring..."}));
    EXPECT_FALSE(pending.contains("never"));
}

TEST_F(SequenceManagerTest, CancelDeliversTheCancelCallbackOnceAndNeverTheCompletion)
{
    std::vector<bool> runningStates;
    manager.setDidChangeRunningState([&](bool running) {
        EXPECT_EQ(manager.isRunning(), running);
        runningStates.push_back(running);
    });
    manager.addStep(step("A"));
    manager.cancel(); // idle
    execute();
    takeEvents();
    manager.cancel();
    manager.cancel();
    finish("A");
    // The notice is immediate; the cancel callback comes through the main queue.
    EXPECT_EQ(takeEvents(), (Events{"notice: We're getting a call from a previous run. Ignoring...", "cancelled"}));
    EXPECT_EQ(runningStates, (std::vector<bool>{true, false}));
}

TEST_F(SequenceManagerTest, NextEntryQueuedBeforeACancelStartsNothing)
{
    manager.addStep(step("A"));
    manager.addStep(step("B"));
    execute();
    takeEvents();
    // A's completion queues the start of B; the cancel comes before it runs,
    // and a new run begins before it runs too.
    finish("A");
    manager.cancel();
    execute();
    EXPECT_EQ(takeEvents(), (Events{"cancelled", "start A"}));
    finish("A");
    EXPECT_EQ(takeEvents(), (Events{"progress 0.50", "start B"}));
}

TEST_F(SequenceManagerTest, EmptyGroupsAreSkipped)
{
    manager.addGroup([] {});
    manager.addStep(step("A"));
    manager.addGroup({});
    execute();
    EXPECT_EQ(takeEvents(), (Events{"start A"}));
    finish("A");
    EXPECT_EQ(takeEvents(), (Events{"success"}));

    // Only empty groups: nothing to run.
    manager.clearSequence();
    manager.addGroup([] {});
    execute();
    EXPECT_EQ(takeEvents(), (Events{"notice: Execute called on an empty sequence. Ignoring."}));
    EXPECT_FALSE(manager.isRunning());
}

TEST_F(SequenceManagerTest, StepCompletingTwiceCountsOnce)
{
    manager.addGroup([&] {
        manager.addStep(step("G1"));
        manager.addStep(step("G2"));
    });
    manager.addStep(step("B"));
    execute();
    takeEvents();
    finish("G1");
    finish("G1");
    EXPECT_EQ(
        takeEvents(), (Events{"notice: A step called its completion more than once. Ignoring.", "progress 0.33"}));
    finish("G2");
    EXPECT_EQ(takeEvents(), (Events{"progress 0.67", "start B"}));
}

TEST_F(SequenceManagerTest, RefusedCallsChangeNothing)
{
    execute();
    manager.addStep(step("A"));
    execute();
    execute();
    manager.clearSequence();
    EXPECT_EQ(takeEvents(),
        (Events{"notice: Execute called on an empty sequence. Ignoring.",
            "notice: Execute called while sequence is already in progress. Ignoring.",
            "notice: clearSequence called while sequence was still in progress. Ignoring.", "start A"}));
    finish("A");
    EXPECT_EQ(takeEvents(), (Events{"success"}));
    // The entries stay for the next run.
    execute();
    EXPECT_EQ(takeEvents(), (Events{"start A"}));
}

TEST_F(SequenceManagerTest, NestedGroupAddsItsStepsToTheEnclosingGroup)
{
    manager.addGroup([&] {
        manager.addStep(step("G1"));
        manager.addGroup([&] { manager.addStep(step("inner")); });
        manager.addStep(step("G2"));
    });
    manager.addStep(step("B"));
    execute();
    EXPECT_EQ(takeEvents(), (Events{"start G1", "start inner", "start G2"}));
    finish("G1");
    finish("inner");
    finish("G2");
    EXPECT_EQ(takeEvents(), (Events{"progress 0.25", "progress 0.50", "progress 0.75", "start B"}));
}

TEST(SequenceManager, NoticesOfManagersWithoutTheirOwnSinkGoToTheDefault)
{
    SequenceManager manager;
    // Out of the box: a line on standard output.
    testing::internal::CaptureStdout();
    manager.execute();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Execute called on an empty sequence. Ignoring.\n");

    std::vector<std::string> notices;
    SequenceManager::setDefaultMessageSink([&](std::string_view message) { notices.emplace_back(message); });
    testing::internal::CaptureStdout();
    manager.execute();
    SequenceManager::setDefaultMessageSink({});
    manager.execute();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Execute called on an empty sequence. Ignoring.\n");
    EXPECT_EQ(notices, (std::vector<std::string>{"Execute called on an empty sequence. Ignoring."}));
}
