#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "foundation/sequencing/TaskOutcome.h"

namespace foundation {

// Runs an ordered list of asynchronous steps: single steps one after the other,
// the steps of a group together (the sequence moves on when all of them have
// completed). An optional step's failure does not stop the sequence. Steps,
// progress, the cancel callback and the completion are dispatched onto the main
// queue, never run while the manager's lock is held. A handle: copies are the
// same manager. Reusable once a run has ended.
class SequenceManager {
public:
    using StepCompletion = std::function<void(TaskOutcome)>;
    // A step body starts its work and calls the completion once.
    using Step = std::function<void(SequenceManager manager, StepCompletion completion)>;
    // A step that cannot fail: calling done counts as success.
    using SimpleStep = std::function<void(SequenceManager manager, std::function<void()> done)>;
    using GroupBuilder = std::function<void()>;

    using ProgressCallback = std::function<void(float progress)>;
    using CancelCallback = std::function<void()>;
    using Completion = std::function<void(const TaskOutcome&)>;
    using RunningStateObserver = std::function<void(bool isRunning)>;
    // Where the manager's notices go ("Execute called on an empty sequence.
    // Ignoring." and the like).
    using MessageSink = std::function<void(std::string_view message)>;

    SequenceManager();

    // Inside a group builder the step joins the group; otherwise it is an entry of its own.
    void addStep(Step body, bool optional = false);
    // Added as an optional step.
    void addSimpleStep(SimpleStep body);
    // Calls the builder; the steps it adds form one group. A group inside a
    // builder adds its steps to the enclosing group. A group without steps is
    // kept but skipped when running.
    void addGroup(const GroupBuilder& builder);
    // Removes every entry, unless a run is in progress.
    void clearSequence();

    // Refused (with a notice) while running or when there is no step to run.
    void execute(ProgressCallback progress = {}, CancelCallback cancel = {}, Completion completion = {});
    // Ends the current run: the cancel callback is delivered, the completion never.
    void cancel();

    bool isRunning() const;
    // Told of every change of isRunning, in order, with no lock held.
    void setDidChangeRunningState(RunningStateObserver observer);

    // Notices go to this manager's sink when set, else to the process default,
    // which prints them as lines on standard output until another is installed
    // (an empty sink puts standard output back).
    void setMessageSink(MessageSink sink);
    static void setDefaultMessageSink(MessageSink sink);

private:
    struct State;
    explicit SequenceManager(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

} // namespace foundation
