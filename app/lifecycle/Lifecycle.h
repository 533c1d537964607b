#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/sequencing/TaskSequencer.h"

namespace vitrane::app {

// The application's root object: it runs the device from launch to a displayed package, and back
// through a reconfiguration, as named sequences of tasks on the main queue. Made shared (its task
// bodies hold it weakly, so a run left queued after it is gone starts nothing); used on the main
// thread only.
class Lifecycle : public std::enable_shared_from_this<Lifecycle> {
public:
    enum class Sequence { delivery, deliveryRecovery, restartDelivery, registration, reconfigure };
    static constexpr std::array<Sequence, 5> allSequences{Sequence::delivery, Sequence::deliveryRecovery,
        Sequence::restartDelivery, Sequence::registration, Sequence::reconfigure};
    // The case name, used in every message about a sequence.
    static std::string_view name(Sequence sequence);

    // A task's work: it calls the completion exactly once, from any thread.
    using TaskBody = std::function<void(Lifecycle& lifecycle, foundation::TaskCompletion completion)>;

    struct Options {
        // Taken at creation: it shapes the delivery sequence.
        bool isBuilderPreviewMode = false;
    };
    static std::shared_ptr<Lifecycle> make(Options options);
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    // Cancels the other sequences first when aborting, then runs this one; refusals are reported
    // as system events, never thrown.
    void startSequence(Sequence sequence, bool abortingCurrentSequence);
    // In case order; a sequence that is not running is left alone.
    void cancelAllSequences();
    // Runs the running delivery (or else restart-delivery) sequence again from its start.
    void restartRunningDeliverySequence();

    foundation::TaskSequencer sequencer(Sequence sequence) const;
    // The task names of a sequence's definition, in registration order, as registered.
    const std::vector<std::string>& taskNames(Sequence sequence) const;

    // The body run for a task name, in every sequence that has it. A task without one logs its
    // start and completes.
    void setTaskBody(const std::string& taskName, TaskBody body);

    bool isBuilderPreviewMode = false;

    // Runs a sequencer with the sequences' reports: debug reports per task, an info event when
    // cancelled, an error event on failure, a forced info log on completion. Refusals come back.
    static std::optional<foundation::TaskSequencer::SequencerError> executeReporting(
        foundation::TaskSequencer& sequencer, const std::string& sequenceName);

private:
    explicit Lifecycle(Options options);

    void defineSequences();
    void defineSequence(Sequence sequence, const char* fieldName,
        const std::vector<std::pair<std::string, std::vector<std::string>>>& table);
    void runTask(const std::string& taskName, foundation::TaskCompletion completion);

    std::array<foundation::TaskSequencer, 5> sequencers_;
    std::array<std::vector<std::string>, 5> taskNames_;
    std::map<std::string, TaskBody> taskBodies_;
};

} // namespace vitrane::app
