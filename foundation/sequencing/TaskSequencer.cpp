#include "foundation/sequencing/TaskSequencer.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "foundation/locks/UnfairLock.h"
#include "foundation/sequencing/RunningStateRelay.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"

namespace foundation {

using platform::DispatchQueue;

namespace {

double mediaTime()
{
    return std::chrono::duration<double>(platform::Clock::current().uptime()).count();
}

std::string describe(const TaskSummary& task)
{
    return task.description ? "\"" + *task.description + "\"" : task.identifier.toString();
}

} // namespace

std::string TaskSequencer::SequencerError::description() const
{
    switch (code) {
    case Code::passedInvalidDependencies: {
        std::string names;
        for (const auto& task : tasks) {
            names += (names.empty() ? "" : ", ") + describe(task);
        }
        return "The task depends on tasks that are not registered: " + names + ".";
    }
    case Code::attemptedToRegisterDuplicateTask:
        return "The task " + (tasks.empty() ? std::string("?") : describe(tasks.front())) + " is already registered.";
    case Code::taskSequenceAlreadyRunning:
        return "The task sequence is already running.";
    case Code::emptyTaskSequence:
        return "The task sequence has no task.";
    }
    return "Unknown task sequence error.";
}

TaskSequencer::Task::Task(std::optional<std::string> description, TaskBody closure)
    : identifier_(TaskIdentifier::random())
    , description_(std::move(description))
    , closure_(std::move(closure))
{
}

void TaskSequencer::Task::execute(TaskCompletion completion)
{
    if (closure_) {
        closure_(std::move(completion));
    } else {
        completion(TaskOutcome::success());
    }
}

struct TaskSequencer::State : std::enable_shared_from_this<State> {
    struct ScheduledTask {
        std::shared_ptr<TaskExecutable> task;
        std::vector<TaskIdentifier> dependencies;
    };

    // Everything below is guarded by mutex.
    UnfairLock mutex;
    bool running = false;
    DispatchQueue queue = DispatchQueue::main();
    TaskCompletionReport taskCompletionReport;
    CancelCallback cancelClosure;
    SequenceCompletion completion;
    std::vector<ScheduledTask> scheduledTasks;
    std::vector<ScheduledTask> scheduledTasksLeftToStart;
    std::unordered_set<TaskIdentifier> scheduledTasksCompleted;
    std::vector<TaskDuration> durations;
    std::unordered_map<TaskIdentifier, double> taskStartTimes;
    double taskSequenceStartTime = mediaTime();
    // Changes whenever a run ends or is cancelled; work bound to an older value is stale.
    std::uint64_t taskSequenceID = 0;

    detail::RunningStateRelay runningState;

    void setRunning(bool value)
    {
        running = value;
        runningState.post(value);
    }

    bool isRegistered(const TaskIdentifier& identifier) const
    {
        return std::any_of(scheduledTasks.begin(), scheduledTasks.end(),
            [&](const ScheduledTask& entry) { return entry.task->identifier() == identifier; });
    }

    std::optional<SequencerError> validate(const TaskExecutable& task, const Dependencies& dependencies) const
    {
        if (running) {
            // The run's total would count a task it never starts, so it would never end.
            return SequencerError{SequencerError::Code::taskSequenceAlreadyRunning, {}};
        }
        if (isRegistered(task.identifier())) {
            return SequencerError{SequencerError::Code::attemptedToRegisterDuplicateTask, {TaskSummary::of(task)}};
        }
        std::vector<TaskSummary> unknown;
        for (const TaskExecutable& dependency : dependencies) {
            if (!isRegistered(dependency.identifier())) {
                unknown.push_back(TaskSummary::of(dependency));
            }
        }
        if (!unknown.empty()) {
            return SequencerError{SequencerError::Code::passedInvalidDependencies, std::move(unknown)};
        }
        return std::nullopt;
    }

    std::optional<SequencerError> add(std::shared_ptr<TaskExecutable> task, const Dependencies& dependencies)
    {
        return mutex.sync([&]() -> std::optional<SequencerError> {
            if (auto error = validate(*task, dependencies)) {
                return error;
            }
            ScheduledTask entry{std::move(task), {}};
            for (const TaskExecutable& dependency : dependencies) {
                entry.dependencies.push_back(dependency.identifier());
            }
            scheduledTasks.push_back(std::move(entry));
            return std::nullopt;
        });
    }

    // Holding mutex: starts every task of the run whose dependencies have completed.
    void startPass()
    {
        auto snapshot = scheduledTasksLeftToStart;
        for (const auto& entry : snapshot) {
            bool ready = std::all_of(entry.dependencies.begin(), entry.dependencies.end(),
                [&](const TaskIdentifier& dependency) { return scheduledTasksCompleted.contains(dependency); });
            if (!ready) {
                continue;
            }
            TaskIdentifier identifier = entry.task->identifier();
            taskStartTimes[identifier] = mediaTime();
            queue.async([self = shared_from_this(), task = entry.task, run = taskSequenceID] {
                task->execute([self, task, run](TaskOutcome outcome) { self->taskCompleted(task, run, outcome); });
            });
            std::erase_if(scheduledTasksLeftToStart,
                [&](const ScheduledTask& left) { return left.task->identifier() == identifier; });
        }
    }

    void taskCompleted(const std::shared_ptr<TaskExecutable>& task, std::uint64_t run, const TaskOutcome& outcome)
    {
        mutex.sync([&] {
            TaskIdentifier identifier = task->identifier();
            // A stale run, or a task that reports a second time in this run.
            if (run != taskSequenceID || !running || !scheduledTasksCompleted.insert(identifier).second) {
                return;
            }
            double duration = mediaTime() - taskStartTimes[identifier];
            durations.push_back({task, duration});
            auto completed = static_cast<float>(scheduledTasksCompleted.size());
            auto total = static_cast<float>(scheduledTasks.size());
            if (taskCompletionReport) {
                queue.async([report = taskCompletionReport, task, duration, progress = completed / total] {
                    report(*task, duration, progress);
                });
            }
            if (outcome.isFailure()) {
                finish(outcome, task);
            } else if (scheduledTasksCompleted.size() == scheduledTasks.size()) {
                finish(outcome, task);
            } else {
                queue.async([self = shared_from_this(), run] {
                    self->mutex.sync([&] {
                        if (self->running && run == self->taskSequenceID) {
                            self->startPass();
                        }
                    });
                });
            }
        });
        runningState.deliver();
    }

    // Holding mutex.
    void finish(const TaskOutcome& outcome, std::shared_ptr<const TaskExecutable> lastTask)
    {
        SequenceReport report{outcome, std::move(lastTask), mediaTime() - taskSequenceStartTime, std::move(durations)};
        endRun();
        if (completion) {
            queue.async([completion = std::move(completion), report = std::move(report)] { completion(report); });
        }
        completion = nullptr;
    }

    // Holding mutex: what finishing and cancelling share.
    void endRun()
    {
        scheduledTasksLeftToStart.clear();
        scheduledTasksCompleted.clear();
        durations.clear();
        setRunning(false);
        taskCompletionReport = nullptr;
        cancelClosure = nullptr;
        ++taskSequenceID;
    }
};

TaskSequencer::TaskSequencer()
    : state_(std::make_shared<State>())
{
}

Result<TaskSequencer::Task, TaskSequencer::SequencerError> TaskSequencer::registerTask(
    std::optional<std::string> description, const Dependencies& dependencies, TaskBody body)
{
    auto task = std::make_shared<Task>(std::move(description), std::move(body));
    if (auto error = state_->add(task, dependencies)) {
        return Result<Task, SequencerError>::failure(std::move(*error));
    }
    return Result<Task, SequencerError>::success(*task);
}

std::optional<TaskSequencer::SequencerError> TaskSequencer::registerTask(
    std::shared_ptr<TaskExecutable> task, const Dependencies& dependencies)
{
    return state_->add(std::move(task), dependencies);
}

std::optional<TaskSequencer::SequencerError> TaskSequencer::execute(
    TaskCompletionReport taskCompletionReport, CancelCallback cancel, SequenceCompletion completion)
{
    auto& state = *state_;
    auto error = state.mutex.sync([&]() -> std::optional<SequencerError> {
        if (state.running) {
            return SequencerError{SequencerError::Code::taskSequenceAlreadyRunning, {}};
        }
        if (state.scheduledTasks.empty()) {
            return SequencerError{SequencerError::Code::emptyTaskSequence, {}};
        }
        state.taskCompletionReport = std::move(taskCompletionReport);
        state.cancelClosure = std::move(cancel);
        state.completion = std::move(completion);
        state.scheduledTasksLeftToStart = state.scheduledTasks;
        state.scheduledTasksCompleted.clear();
        state.durations.clear();
        state.setRunning(true);
        state.taskSequenceStartTime = mediaTime();
        state.startPass();
        return std::nullopt;
    });
    state.runningState.deliver();
    return error;
}

void TaskSequencer::cancel()
{
    auto& state = *state_;
    state.mutex.sync([&] {
        if (!state.running) {
            return;
        }
        if (state.cancelClosure) {
            state.queue.async(std::move(state.cancelClosure));
        }
        state.completion = nullptr;
        state.endRun();
    });
    state.runningState.deliver();
}

bool TaskSequencer::isRunning() const
{
    return state_->mutex.sync([&] { return state_->running; });
}

void TaskSequencer::setDidChangeRunningState(RunningStateObserver observer)
{
    state_->runningState.setObserver(std::move(observer));
}

DispatchQueue TaskSequencer::queue() const
{
    return state_->mutex.sync([&] { return state_->queue; });
}

void TaskSequencer::setQueue(DispatchQueue queue)
{
    state_->mutex.sync([&] { state_->queue = std::move(queue); });
}

} // namespace foundation
