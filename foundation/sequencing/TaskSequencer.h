#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/Result.h"
#include "foundation/sequencing/TaskIdentifier.h"
#include "foundation/sequencing/TaskOutcome.h"

namespace platform {
class DispatchQueue;
}

namespace foundation {

// Called exactly once by a task when its work is done.
using TaskCompletion = std::function<void(TaskOutcome)>;

// Anything a TaskSequencer can run. Two values with equal identifiers are the same task.
class TaskExecutable {
public:
    virtual ~TaskExecutable() = default;
    virtual TaskIdentifier identifier() const = 0;
    virtual std::optional<std::string> description() const = 0;
    // Starts the work; the task calls the completion once, from any thread.
    virtual void execute(TaskCompletion completion) = 0;
};

// A task as the sequencer remembers it in errors: its identity and name.
struct TaskSummary {
    TaskIdentifier identifier;
    std::optional<std::string> description;

    static TaskSummary of(const TaskExecutable& task) { return {task.identifier(), task.description()}; }
    bool operator==(const TaskSummary&) const = default;
};

// Runs named asynchronous tasks in dependency order: every task whose
// dependencies have completed starts as early as possible, in registration
// order; a report follows each task, the first failure ends the run, and one
// completion tells the outcome. Tasks, reports, the cancel callback and the
// completion are dispatched onto the sequencer's queue (the main queue by
// default), never run while its lock is held. Every run has its own identity,
// so completions that belong to an ended or cancelled run are ignored. A
// handle: copies are the same sequencer. Reusable once a run has ended.
class TaskSequencer {
public:
    class Task;

    struct SequencerError {
        enum class Code {
            passedInvalidDependencies,
            attemptedToRegisterDuplicateTask,
            // Executing, or registering a task, while a run is in progress.
            taskSequenceAlreadyRunning,
            emptyTaskSequence,
        };
        Code code;
        // The unknown dependencies in the order given, or the duplicate task.
        std::vector<TaskSummary> tasks;

        std::string description() const;
        bool operator==(const SequencerError&) const = default;
    };

    // The references name tasks registered earlier (usually the Tasks that
    // registerTask returned).
    using Dependencies = std::vector<std::reference_wrapper<const TaskExecutable>>;
    using TaskBody = std::function<void(TaskCompletion)>;

    struct TaskDuration {
        std::shared_ptr<const TaskExecutable> task;
        double seconds = 0;
    };

    // How a run ended.
    struct SequenceReport {
        TaskOutcome outcome;
        // The task that completed last (on failure, the failing one).
        std::shared_ptr<const TaskExecutable> lastTask;
        // From the start of the run to its end, in seconds.
        double totalDuration = 0;
        // Every task that completed in this run, in the order they completed.
        std::vector<TaskDuration> taskDurations;
    };

    // After each task: the task, its duration (seconds, from its start to its
    // completion, including time spent waiting in the queue) and the fraction of
    // the sequence done.
    using TaskCompletionReport = std::function<void(const TaskExecutable& task, double duration, float progress)>;
    using CancelCallback = std::function<void()>;
    using SequenceCompletion = std::function<void(const SequenceReport&)>;
    using RunningStateObserver = std::function<void(bool isRunning)>;

    TaskSequencer();

    // Makes and registers a task. Refused while a run is in progress, for
    // dependencies that are not registered here, and (for the other overload)
    // for a task already registered; nothing is registered then.
    Result<Task, SequencerError> registerTask(
        std::optional<std::string> description, const Dependencies& dependencies, TaskBody body);
    std::optional<SequencerError> registerTask(
        std::shared_ptr<TaskExecutable> task, const Dependencies& dependencies = {});

    // Starts a run of every registered task.
    [[nodiscard]] std::optional<SequencerError> execute(
        TaskCompletionReport taskCompletionReport = {}, CancelCallback cancel = {}, SequenceCompletion completion = {});
    // Ends the current run: the cancel callback is delivered, the completion
    // never. Does nothing when idle. Tasks already started keep running; their
    // completions are ignored.
    void cancel();

    bool isRunning() const;
    // Told of every change of isRunning, in order, on the thread that made the
    // change (or the one already delivering an earlier change), with no lock held.
    void setDidChangeRunningState(RunningStateObserver observer);

    platform::DispatchQueue queue() const;
    // Takes effect for what is dispatched from now on.
    void setQueue(platform::DispatchQueue queue);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The sequencer's own task: a name and a body.
class TaskSequencer::Task final : public TaskExecutable {
public:
    Task(std::optional<std::string> description, TaskBody closure);

    TaskIdentifier identifier() const override { return identifier_; }
    std::optional<std::string> description() const override { return description_; }
    void execute(TaskCompletion completion) override;

private:
    TaskIdentifier identifier_;
    std::optional<std::string> description_;
    TaskBody closure_;
};

} // namespace foundation
