#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "app/lifecycle/Lifecycle.h"
#include "foundation/core/AnyError.h"
#include "testsupport/MainLoop.h"
#include "testsupport/logging/LogRecorder.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

using namespace vitrane::app;
using foundation::TaskCompletion;
using foundation::TaskOutcome;

namespace {

struct SequenceTestError {
    std::string text;
    std::string description() const { return text; }
};

bool sequenceHasTask(const Lifecycle& lifecycle, Lifecycle::Sequence sequence, const std::string& task)
{
    const auto& names = lifecycle.taskNames(sequence);
    return std::find(names.begin(), names.end(), task) != names.end();
}

// A body that never reports, as the administration window's does.
void parkTask(Lifecycle&, TaskCompletion)
{
}

} // namespace

TEST(LifecycleSequences, DeliveryHasThePreviewOrTheAdministrationTaskAndStubsRunToTheEnd)
{
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        testsupport::LogRecorder log;
        auto lifecycle = Lifecycle::make({.isBuilderPreviewMode = preview});
        EXPECT_EQ(lifecycle->taskNames(Lifecycle::Sequence::delivery).size(), 16u);
        EXPECT_EQ(sequenceHasTask(*lifecycle, Lifecycle::Sequence::delivery, "setupBuilderPreviewPackage"), preview);
        EXPECT_EQ(sequenceHasTask(*lifecycle, Lifecycle::Sequence::delivery, "showAdminUI"), !preview);
        EXPECT_EQ(lifecycle->taskNames(Lifecycle::Sequence::deliveryRecovery).size(), 12u);
        EXPECT_EQ(lifecycle->taskNames(Lifecycle::Sequence::restartDelivery).size(), 9u);
        EXPECT_EQ(lifecycle->taskNames(Lifecycle::Sequence::registration).size(), 9u);
        EXPECT_EQ(lifecycle->taskNames(Lifecycle::Sequence::reconfigure).size(), 6u);

        lifecycle->startSequence(Lifecycle::Sequence::delivery, false);
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return log.contains("Completed sequence delivery"); }));
        EXPECT_TRUE(log.contains("starting task: resetLifecycle"));
        EXPECT_TRUE(log.contains(preview ? "starting task: setupBuilderPreviewPackage" : "starting task: showAdminUI"));
        EXPECT_FALSE(lifecycle->sequencer(Lifecycle::Sequence::delivery).isRunning());
    }
}

// A name the table does not have before the task (mistyped, or of a later task) would leave the
// task free to start before what it must follow: the definition stops there instead.
TEST(LifecycleSequences, ADependencyOnANameTheTableHasNotRegisteredFailsTheDefinitionThere)
{
    struct Case {
        const char* what;
        Lifecycle::SequenceTable table;
        std::optional<std::string> refusedName;
        std::vector<std::string> registered;
    };
    const std::vector<Case> cases = {
        {"known names", {{"first", {}}, {"second", {"first"}}, {"third", {"first", "second"}}}, std::nullopt,
            {"first", "second", "third"}},
        {"an unknown name", {{"first", {}}, {"second", {"first", "frist"}}, {"third", {"second"}}}, "frist", {"first"}},
        {"a later task's name", {{"first", {"second"}}, {"second", {}}}, "second", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        foundation::TaskSequencer sequencer;
        std::vector<std::string> names;
        const auto refused = Lifecycle::registerSequenceTable(
            sequencer, test.table,
            [](const std::string&) -> foundation::TaskSequencer::TaskBody {
                return [](TaskCompletion done) { done(TaskOutcome::success()); };
            },
            names);
        EXPECT_EQ(names, test.registered);
        ASSERT_EQ(refused.has_value(), test.refusedName.has_value());
        if (!refused)
            continue;
        EXPECT_EQ(refused->code, foundation::TaskSequencer::SequencerError::Code::passedInvalidDependencies);
        ASSERT_EQ(refused->tasks.size(), 1u);
        EXPECT_EQ(refused->tasks.front().description, test.refusedName);
        EXPECT_NE(refused->description().find(*test.refusedName), std::string::npos) << refused->description();
    }
}

TEST(LifecycleSequences, FiveTasksReportTheirShareOfTheSequence)
{
    testsupport::LogRecorder log;
    foundation::TaskSequencer five;
    const foundation::TaskSequencer::Task* previous = nullptr;
    std::vector<foundation::TaskSequencer::Task> tasks;
    tasks.reserve(5);
    for (int index = 0; index < 5; ++index) {
        foundation::TaskSequencer::Dependencies after;
        if (previous)
            after.push_back(std::cref(*previous));
        auto task = five.registerTask(
            "step%d " + std::to_string(index), after, [](TaskCompletion done) { done(TaskOutcome::success()); });
        ASSERT_TRUE(task.isSuccess());
        tasks.push_back(task.value());
        previous = &tasks.back();
    }
    ASSERT_FALSE(Lifecycle::executeReporting(five, "five"));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return log.contains("Completed sequence five totalDuration "); }));
    std::vector<std::string> shares;
    const std::regex reportForm(R"(report: \d+\.\d{3} s (\d+)% taskExecutable: step%d \d)");
    for (const auto& message : log.messages(foundation::logging::Level::debug)) {
        std::smatch match;
        if (std::regex_match(message, match, reportForm))
            shares.push_back(match[1]);
    }
    EXPECT_EQ(shares, (std::vector<std::string>{"20", "40", "60", "80", "100"}));
}

TEST(LifecycleSequences, FailureTextKeepsPercentSignsAndALateCompletionChangesNothing)
{
    auto events = testsupport::SystemEventRecorder::install();
    testsupport::LogRecorder log;
    auto lifecycle = Lifecycle::make({});
    TaskCompletion late;
    lifecycle->setTaskBody("keyloom", [&](Lifecycle&, TaskCompletion done) { late = std::move(done); });
    lifecycle->setTaskBody("liteAuth",
        [](Lifecycle&, TaskCompletion done) { done(TaskOutcome::failure(SequenceTestError{"100% failed %s %n"})); });
    // Reconfigure's light sign-on fails while nothing else runs; delivery's keyloom is held open.
    lifecycle->startSequence(Lifecycle::Sequence::delivery, false);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return static_cast<bool>(late); }));
    TaskCompletion deliveryKeyloom = std::move(late);
    late = nullptr;
    lifecycle->setTaskBody("keyloom", [](Lifecycle&, TaskCompletion done) { done(TaskOutcome::success()); });
    lifecycle->startSequence(Lifecycle::Sequence::reconfigure, false);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !events->messages().empty(); }));
    const auto messages = events->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(std::regex_match(messages[0],
        std::regex(
            R"(Failed to complete sequence reconfigure failed: 100% failed %s %n lastTask: liteAuth totalDuration \d+\.\d{3} s)")))
        << messages[0];
    EXPECT_FALSE(lifecycle->sequencer(Lifecycle::Sequence::reconfigure).isRunning());
    EXPECT_FALSE(log.contains("starting task: fetchConfiguration"));

    // Delivery still runs; cancelling it and then completing its held task starts nothing more.
    lifecycle->cancelAllSequences();
    deliveryKeyloom(TaskOutcome::success());
    testsupport::drainMainLoop();
    EXPECT_FALSE(log.contains("starting task: updateLocation"));
    EXPECT_FALSE(lifecycle->sequencer(Lifecycle::Sequence::delivery).isRunning());
    EXPECT_EQ(events->messages(), (std::vector<std::string>{messages[0], "Cancelled sequence delivery"}));
}

TEST(LifecycleSequences, AbortingStartCancelsTheOthersInCaseOrderAndARunningSequenceIsNotRestarted)
{
    auto events = testsupport::SystemEventRecorder::install();
    testsupport::LogRecorder log;
    auto lifecycle = Lifecycle::make({});
    lifecycle->setTaskBody("showAdminUI", parkTask);
    lifecycle->setTaskBody("fetchStoreHours", parkTask);
    lifecycle->startSequence(Lifecycle::Sequence::registration, false);
    lifecycle->startSequence(Lifecycle::Sequence::delivery, false);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return log.contains("starting task: showAdminUI"); }));

    lifecycle->startSequence(Lifecycle::Sequence::restartDelivery, true);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return events->messages().size() >= 2; }));
    EXPECT_EQ(events->messages(),
        (std::vector<std::string>{"Cancelled sequence delivery", "Cancelled sequence registration"}));
    EXPECT_TRUE(lifecycle->sequencer(Lifecycle::Sequence::restartDelivery).isRunning());

    // Reconfigure parks at its last task; a second start only reports the refusal.
    lifecycle->startSequence(Lifecycle::Sequence::reconfigure, false);
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return lifecycle->sequencer(Lifecycle::Sequence::reconfigure).isRunning(); }));
    lifecycle->startSequence(Lifecycle::Sequence::reconfigure, false);
    testsupport::drainMainLoop();
    const auto messages = events->messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(messages[2].starts_with("Executing sequence reconfigure failed: ")) << messages[2];
    EXPECT_GT(messages[2].size(), std::string("Executing sequence reconfigure failed: ").size());
}

TEST(LifecycleSequences, RestartingTheRunningDeliveryCancelsEverythingAndStartsItAgain)
{
    auto events = testsupport::SystemEventRecorder::install();
    testsupport::LogRecorder log;
    auto lifecycle = Lifecycle::make({});
    lifecycle->setTaskBody("showAdminUI", parkTask);
    lifecycle->restartRunningDeliverySequence(); // nothing runs: nothing happens
    testsupport::drainMainLoop();
    EXPECT_TRUE(events->messages().empty());

    lifecycle->startSequence(Lifecycle::Sequence::restartDelivery, false);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return log.contains("starting task: showAdminUI"); }));
    lifecycle->restartRunningDeliverySequence();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !events->messages().empty(); }));
    EXPECT_EQ(events->messages(), (std::vector<std::string>{"Cancelled sequence restartDelivery"}));
    EXPECT_TRUE(lifecycle->sequencer(Lifecycle::Sequence::restartDelivery).isRunning());
    EXPECT_FALSE(lifecycle->sequencer(Lifecycle::Sequence::delivery).isRunning());
}
