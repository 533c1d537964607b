#include "foundation/sequencing/SequenceManager.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/locks/UnfairLock.h"
#include "foundation/sequencing/RunningStateRelay.h"
#include "platform/dispatch/DispatchQueue.h"

namespace foundation {

using platform::DispatchQueue;

namespace {

// The process default prints each notice as a line on standard output, so a
// refused call is visible without any set-up.
void printLine(std::string_view message)
{
    std::string line(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

struct DefaultSink {
    std::mutex mutex;
    SequenceManager::MessageSink sink = printLine;
};

DefaultSink& defaultSink()
{
    static DefaultSink instance;
    return instance;
}

constexpr std::string_view kAlreadyRunning = "Execute called while sequence is already in progress. Ignoring.";
constexpr std::string_view kEmptySequence = "Execute called on an empty sequence. Ignoring.";
constexpr std::string_view kClearWhileRunning = "clearSequence called while sequence was still in progress. Ignoring.";
constexpr std::string_view kPreviousRun = "We're getting a call from a previous run. Ignoring...";
constexpr std::string_view kCompletedTwice = "A step called its completion more than once. Ignoring.";

} // namespace

struct SequenceManager::State : std::enable_shared_from_this<State> {
    struct StepInfo {
        Step body;
        bool optional = false;
    };
    // A single step is an entry with one step; a group has any number.
    struct Entry {
        std::vector<StepInfo> steps;
    };

    // Everything below is guarded by mutex.
    UnfairLock mutex;
    std::vector<Entry> items;
    // The next entry is the last element.
    std::vector<Entry> itemsLeftToExecute;
    std::size_t totalSteps = 0;
    std::size_t pendingStepsRemaining = 0;
    std::vector<StepInfo> pendingGroupSteps;
    int groupDepth = 0;
    ProgressCallback progressClosure;
    CancelCallback cancelClosure;
    Completion completion;
    bool running = false;
    // Changes whenever a run ends or is cancelled; work bound to an older value is stale.
    std::uint64_t runID = 0;
    MessageSink sink;

    detail::RunningStateRelay runningState;

    void setRunning(bool value)
    {
        running = value;
        runningState.post(value);
    }

    // After the lock is released: running-state changes, then notices.
    void deliver(const std::vector<std::string_view>& notices)
    {
        runningState.deliver();
        if (notices.empty()) {
            return;
        }
        MessageSink target = mutex.sync([&] { return sink; });
        if (!target) {
            auto& fallback = defaultSink();
            std::lock_guard lock(fallback.mutex);
            target = fallback.sink;
        }
        if (target) {
            for (auto notice : notices) {
                target(notice);
            }
        }
    }

    void add(StepInfo step)
    {
        mutex.sync([&] {
            if (groupDepth > 0) {
                pendingGroupSteps.push_back(std::move(step));
            } else {
                items.push_back(Entry{{std::move(step)}});
            }
        });
    }

    // Holding mutex: dispatches every step of the next entry that has steps.
    void startNextEntry()
    {
        while (!itemsLeftToExecute.empty()) {
            Entry entry = std::move(itemsLeftToExecute.back());
            itemsLeftToExecute.pop_back();
            if (entry.steps.empty()) {
                // Nothing would ever complete it; move on.
                continue;
            }
            pendingStepsRemaining = entry.steps.size();
            for (auto& step : entry.steps) {
                DispatchQueue::main().async([self = shared_from_this(), step, run = runID] {
                    auto reported = std::make_shared<std::atomic<bool>>(false);
                    step.body(
                        SequenceManager(self), [self, optional = step.optional, run, reported](TaskOutcome outcome) {
                            self->stepCompleted(run, optional, *reported, outcome);
                        });
                });
            }
            return;
        }
        finish(TaskOutcome::success());
    }

    void stepCompleted(std::uint64_t run, bool optional, std::atomic<bool>& reported, const TaskOutcome& outcome)
    {
        std::vector<std::string_view> notices;
        mutex.sync([&] {
            if (run != runID) {
                notices.push_back(kPreviousRun);
                return;
            }
            if (reported.exchange(true)) {
                notices.push_back(kCompletedTwice);
                return;
            }
            --pendingStepsRemaining;
            std::size_t remaining = pendingStepsRemaining;
            for (const auto& entry : itemsLeftToExecute) {
                remaining += entry.steps.size();
            }
            if (progressClosure) {
                float progress = static_cast<float>(totalSteps - remaining) / static_cast<float>(totalSteps);
                DispatchQueue::main().async([self = shared_from_this(), progress, run] {
                    // The run may have ended (or a new one begun) since.
                    ProgressCallback callback
                        = self->mutex.sync([&] { return run == self->runID ? self->progressClosure : nullptr; });
                    if (callback) {
                        callback(progress);
                    }
                });
            }
            if (!optional && outcome.isFailure()) {
                finish(outcome);
            } else if (pendingStepsRemaining > 0) {
                return;
            } else if (remaining == 0) {
                finish(TaskOutcome::success());
            } else {
                DispatchQueue::main().async([self = shared_from_this(), run] {
                    self->mutex.sync([&] {
                        // Queued before a cancel or the end of its run: start nothing.
                        if (run == self->runID && self->running) {
                            self->startNextEntry();
                        }
                    });
                    self->deliver({});
                });
            }
        });
        deliver(notices);
    }

    // Holding mutex.
    void finish(const TaskOutcome& outcome)
    {
        setRunning(false);
        progressClosure = nullptr;
        cancelClosure = nullptr;
        if (completion) {
            DispatchQueue::main().async([completion = std::move(completion), outcome] { completion(outcome); });
        }
        completion = nullptr;
        ++runID;
    }
};

SequenceManager::SequenceManager()
    : state_(std::make_shared<State>())
{
}

SequenceManager::SequenceManager(std::shared_ptr<State> state)
    : state_(std::move(state))
{
}

void SequenceManager::addStep(Step body, bool optional)
{
    state_->add({std::move(body), optional});
}

void SequenceManager::addSimpleStep(SimpleStep body)
{
    addStep(
        [body = std::move(body)](SequenceManager manager, StepCompletion completion) {
            body(std::move(manager), [completion = std::move(completion)] { completion(TaskOutcome::success()); });
        },
        true);
}

void SequenceManager::addGroup(const GroupBuilder& builder)
{
    auto& state = *state_;
    state.mutex.sync([&] { ++state.groupDepth; });
    struct EndGroup {
        State& state;
        ~EndGroup()
        {
            state.mutex.sync([&] {
                if (--state.groupDepth == 0) {
                    state.items.push_back(State::Entry{std::move(state.pendingGroupSteps)});
                    state.pendingGroupSteps.clear();
                }
            });
        }
    } endGroup{state};
    if (builder) {
        builder();
    }
}

void SequenceManager::clearSequence()
{
    std::vector<std::string_view> notices;
    state_->mutex.sync([&] {
        if (state_->running) {
            notices.push_back(kClearWhileRunning);
        } else {
            state_->items.clear();
        }
    });
    state_->deliver(notices);
}

void SequenceManager::execute(ProgressCallback progress, CancelCallback cancel, Completion completion)
{
    auto& state = *state_;
    std::vector<std::string_view> notices;
    state.mutex.sync([&] {
        if (state.running) {
            notices.push_back(kAlreadyRunning);
            return;
        }
        std::size_t total = 0;
        for (const auto& entry : state.items) {
            total += entry.steps.size();
        }
        if (total == 0) {
            notices.push_back(kEmptySequence);
            return;
        }
        state.totalSteps = total;
        state.progressClosure = std::move(progress);
        state.cancelClosure = std::move(cancel);
        state.completion = std::move(completion);
        state.itemsLeftToExecute.assign(state.items.rbegin(), state.items.rend());
        state.setRunning(true);
        state.startNextEntry();
    });
    state.deliver(notices);
}

void SequenceManager::cancel()
{
    auto& state = *state_;
    state.mutex.sync([&] {
        if (!state.running) {
            return;
        }
        state.setRunning(false);
        state.progressClosure = nullptr;
        if (state.cancelClosure) {
            DispatchQueue::main().async(std::move(state.cancelClosure));
        }
        state.cancelClosure = nullptr;
        state.completion = nullptr;
        ++state.runID;
    });
    state.deliver({});
}

bool SequenceManager::isRunning() const
{
    return state_->mutex.sync([&] { return state_->running; });
}

void SequenceManager::setDidChangeRunningState(RunningStateObserver observer)
{
    state_->runningState.setObserver(std::move(observer));
}

void SequenceManager::setMessageSink(MessageSink sink)
{
    state_->mutex.sync([&] { state_->sink = std::move(sink); });
}

void SequenceManager::setDefaultMessageSink(MessageSink sink)
{
    auto& fallback = defaultSink();
    std::lock_guard lock(fallback.mutex);
    fallback.sink = sink ? std::move(sink) : MessageSink(printLine);
}

} // namespace foundation
