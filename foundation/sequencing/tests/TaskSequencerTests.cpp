#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/sequencing/TaskSequencer.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"

using namespace foundation;
using platform::DispatchQueue;
using Code = TaskSequencer::SequencerError::Code;

namespace {

struct TestError {
    std::string reason;
    std::string description() const { return "failed: " + reason; }
};

std::string fixed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Tasks that record their start and wait for the test to complete them; every
// delivery is recorded as an event. Everything is delivered on the main queue.
class SequencerTest : public ::testing::Test {
protected:
    // Nothing queued may outlive the test.
    ~SequencerTest() override { testsupport::drainMainLoop(); }

    TaskSequencer::Task add(const std::string& name, const TaskSequencer::Dependencies& dependencies = {})
    {
        auto task = sequencer.registerTask(name, dependencies, [this, name](TaskCompletion completion) {
            events.push_back("start " + name);
            pending[name] = std::move(completion);
        });
        EXPECT_TRUE(task.isSuccess());
        return task.value();
    }

    std::optional<TaskSequencer::SequencerError> execute()
    {
        return sequencer.execute(
            [this](const TaskExecutable& task, double duration, float progress) {
                events.push_back("report " + task.description().value_or("?") + " " + fixed(progress));
                durations[task.description().value_or("?")] = duration;
            },
            [this] { events.push_back("cancelled"); },
            [this](const TaskSequencer::SequenceReport& report) {
                events.push_back("completion");
                outcome = report;
            });
    }

    void finish(const std::string& name, TaskOutcome result = {}) { pending.at(name)(std::move(result)); }

    std::vector<std::string> takeEvents()
    {
        testsupport::drainMainLoop();
        return std::exchange(events, {});
    }

    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
    TaskSequencer sequencer;
    std::vector<std::string> events;
    std::map<std::string, TaskCompletion> pending;
    std::map<std::string, double> durations;
    std::optional<TaskSequencer::SequenceReport> outcome;
};

using Events = std::vector<std::string>;

} // namespace

TEST_F(SequencerTest, StartsReadyTasksInRegistrationOrderAndDependentsAfterTheirDependencies)
{
    auto a = add("A");
    add("B", {a});
    add("C");
    std::vector<bool> runningStates;
    sequencer.setDidChangeRunningState([&](bool running) {
        // The observer may look at the sequencer: no lock is held.
        EXPECT_EQ(sequencer.isRunning(), running);
        runningStates.push_back(running);
    });

    ASSERT_EQ(execute(), std::nullopt);
    EXPECT_TRUE(sequencer.isRunning());
    EXPECT_EQ(takeEvents(), (Events{"start A", "start C"}));

    clock.advance(std::chrono::seconds(2));
    finish("A");
    EXPECT_EQ(takeEvents(), (Events{"report A 0.33", "start B"}));

    clock.advance(std::chrono::seconds(3));
    finish("C");
    finish("B");
    EXPECT_EQ(takeEvents(), (Events{"report C 0.67", "report B 1.00", "completion"}));

    EXPECT_EQ(durations, (std::map<std::string, double>{{"A", 2.0}, {"B", 3.0}, {"C", 5.0}}));
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->outcome.isSuccess());
    EXPECT_EQ(outcome->lastTask->description(), "B");
    EXPECT_DOUBLE_EQ(outcome->totalDuration, 5.0);
    std::vector<std::pair<std::string, double>> listed;
    for (const auto& entry : outcome->taskDurations) {
        listed.emplace_back(*entry.task->description(), entry.seconds);
    }
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, double>>{{"A", 2.0}, {"C", 5.0}, {"B", 3.0}}));
    EXPECT_FALSE(sequencer.isRunning());
    EXPECT_EQ(runningStates, (std::vector<bool>{true, false}));
}

TEST_F(SequencerTest, TaskWithTwoDependenciesStartsAfterTheLaterOne)
{
    auto a = add("A");
    auto b = add("B");
    add("C", {a, b});
    ASSERT_EQ(execute(), std::nullopt);
    EXPECT_EQ(takeEvents(), (Events{"start A", "start B"}));
    finish("B");
    EXPECT_EQ(takeEvents(), (Events{"report B 0.33"}));
    finish("A");
    EXPECT_EQ(takeEvents(), (Events{"report A 0.67", "start C"}));
}

TEST_F(SequencerTest, FailingTaskEndsTheRunAndItsDependentsNeverStart)
{
    auto a = add("A");
    auto b = add("B", {a});
    add("D", {b});
    add("C");
    ASSERT_EQ(execute(), std::nullopt);
    takeEvents();
    finish("A");
    takeEvents();
    finish("B", TaskOutcome::failure(TestError{"no network"}));
    EXPECT_EQ(takeEvents(), (Events{"report B 0.50", "completion"}));
    ASSERT_TRUE(outcome && outcome->outcome.isFailure());
    EXPECT_EQ(outcome->outcome.error()->description(), "failed: no network");
    EXPECT_EQ(outcome->outcome.error()->as<TestError>()->reason, "no network");
    EXPECT_EQ(outcome->lastTask->description(), "B");
    EXPECT_FALSE(sequencer.isRunning());

    // C was still running: its late completion belongs to the ended run.
    finish("C");
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_FALSE(pending.contains("D"));
}

TEST_F(SequencerTest, CancelDeliversTheCancelCallbackOnceAndIgnoresLaterCompletions)
{
    add("A");
    sequencer.cancel(); // idle: nothing happens
    EXPECT_TRUE(takeEvents().empty());

    ASSERT_EQ(execute(), std::nullopt);
    takeEvents();
    sequencer.cancel();
    sequencer.cancel();
    EXPECT_FALSE(sequencer.isRunning());
    finish("A");
    EXPECT_EQ(takeEvents(), (Events{"cancelled"}));
    EXPECT_FALSE(outcome);
}

TEST_F(SequencerTest, RunsAgainAfterEndingAndRefusesToRunTwiceAtOnce)
{
    auto a = add("A");
    add("B", {a});
    ASSERT_EQ(execute(), std::nullopt);
    EXPECT_EQ(execute(), (TaskSequencer::SequencerError{Code::taskSequenceAlreadyRunning, {}}));
    takeEvents();
    auto firstRunA = pending.at("A");
    finish("A");
    takeEvents();
    finish("B");
    EXPECT_EQ(takeEvents(), (Events{"report B 1.00", "completion"}));

    outcome.reset();
    ASSERT_EQ(execute(), std::nullopt);
    EXPECT_EQ(takeEvents(), (Events{"start A"}));
    // The first run's completion of A is stale in the second run.
    firstRunA({});
    EXPECT_TRUE(takeEvents().empty());
    finish("A");
    takeEvents();
    finish("B");
    EXPECT_EQ(takeEvents(), (Events{"report B 1.00", "completion"}));
    EXPECT_TRUE(outcome && outcome->outcome.isSuccess());
}

TEST_F(SequencerTest, TaskCompletingTwiceInOneRunCountsOnce)
{
    add("A");
    add("B");
    ASSERT_EQ(execute(), std::nullopt);
    takeEvents();
    finish("A");
    finish("A");
    EXPECT_EQ(takeEvents(), (Events{"report A 0.50"}));
    EXPECT_TRUE(sequencer.isRunning());
    finish("B");
    EXPECT_EQ(takeEvents(), (Events{"report B 1.00", "completion"}));
}

TEST_F(SequencerTest, RegistrationWhileRunningIsRefusedAndTheRunStillEnds)
{
    auto a = add("A");
    ASSERT_EQ(execute(), std::nullopt);
    takeEvents();
    auto late = sequencer.registerTask("late", {a}, [](TaskCompletion) {});
    ASSERT_TRUE(late.isFailure());
    EXPECT_EQ(late.error().code, Code::taskSequenceAlreadyRunning);
    finish("A");
    EXPECT_EQ(takeEvents(), (Events{"report A 1.00", "completion"}));
}

TEST_F(SequencerTest, TaskCompletingInsideItsBodyContinuesTheSequence)
{
    auto a = sequencer.registerTask("A", {}, [this](TaskCompletion completion) {
        events.push_back("start A");
        completion({});
    });
    ASSERT_TRUE(a.isSuccess());
    add("B", {a.value()});
    ASSERT_EQ(execute(), std::nullopt);
    EXPECT_EQ(takeEvents(), (Events{"start A", "report A 0.50", "start B"}));
}

TEST(TaskSequencer, RegistrationAndExecuteRefusals)
{
    TaskSequencer sequencer;
    int callbacks = 0;
    auto error = sequencer.execute([&](const TaskExecutable&, double, float) { ++callbacks; }, [&] { ++callbacks; },
        [&](const TaskSequencer::SequenceReport&) { ++callbacks; });
    EXPECT_EQ(error, (TaskSequencer::SequencerError{Code::emptyTaskSequence, {}}));
    EXPECT_FALSE(sequencer.isRunning());

    TaskSequencer other;
    auto foreignA = other.registerTask("foreign A", {}, {}).value();
    auto foreignB = other.registerTask("foreign B", {}, {}).value();
    auto known = sequencer.registerTask("known", {}, {}).value();

    auto unknown = sequencer.registerTask("x", {foreignB, known, foreignA}, {});
    ASSERT_TRUE(unknown.isFailure());
    EXPECT_EQ(unknown.error(),
        (TaskSequencer::SequencerError{
            Code::passedInvalidDependencies, {TaskSummary::of(foreignB), TaskSummary::of(foreignA)}}));
    EXPECT_EQ(unknown.error().description(),
        "The task depends on tasks that are not registered: \"foreign B\", \"foreign A\".");

    // The duplicate check comes before the dependency check.
    auto again = std::make_shared<TaskSequencer::Task>(known);
    EXPECT_EQ(sequencer.registerTask(again, {foreignA}),
        (TaskSequencer::SequencerError{Code::attemptedToRegisterDuplicateTask, {TaskSummary::of(known)}}));

    // Nothing was registered by the refusals: one task, so one report of 1.0.
    std::vector<float> progress;
    bool done = false;
    ASSERT_EQ(sequencer.execute([&](const TaskExecutable&, double, float p) { progress.push_back(p); }, {},
                  [&](const TaskSequencer::SequenceReport&) { done = true; }),
        std::nullopt);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return done; }));
    EXPECT_EQ(progress, (std::vector<float>{1.0f}));
    EXPECT_EQ(callbacks, 0);
}

// A caller-made executable, completed from another thread, on a queue of the caller's choosing.
TEST(TaskSequencer, RunsTasksAndDeliversOnTheGivenQueue)
{
    struct Executable final : TaskExecutable {
        TaskIdentifier id = TaskIdentifier::random();
        std::atomic<bool> onQueue{false};
        DispatchQueue queue;
        explicit Executable(DispatchQueue q)
            : queue(std::move(q))
        {
        }
        TaskIdentifier identifier() const override { return id; }
        std::optional<std::string> description() const override { return std::nullopt; }
        void execute(TaskCompletion completion) override
        {
            onQueue = queue.isCurrent();
            std::thread([completion] { completion({}); }).detach();
        }
    };

    auto queue = DispatchQueue::serial("sequencer-test");
    TaskSequencer sequencer;
    sequencer.setQueue(queue);
    auto task = std::make_shared<Executable>(queue);
    ASSERT_EQ(sequencer.registerTask(task), std::nullopt);
    platform::DispatchSemaphore done(0);
    std::atomic<bool> completionOnQueue{false};
    ASSERT_EQ(sequencer.execute({}, {},
                  [&](const TaskSequencer::SequenceReport& report) {
                      completionOnQueue = queue.isCurrent() && report.outcome.isSuccess();
                      done.signal();
                  }),
        std::nullopt);
    ASSERT_TRUE(done.wait(platform::DispatchTime::inSeconds(10)));
    EXPECT_TRUE(task->onQueue.load());
    EXPECT_TRUE(completionOnQueue.load());
}

TEST(TaskIdentifier, RandomIdentifiersAreDistinctVersionFourUuids)
{
    auto a = TaskIdentifier::random();
    auto b = TaskIdentifier::random();
    EXPECT_NE(a, b);
    auto text = a.toString();
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos);
}
