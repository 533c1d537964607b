#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/sequencing/TaskSequencer.h"

namespace platform {
class SecretStore;
class UserDefaults;
} // namespace platform

namespace vitrane::app {

class Configuration;
class LifecycleContentController;
class LifecycleStoreStatus;
class Session;
enum class EnvironmentType;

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
    // The sequences alone, as a base for the launch below and for tests of the sequences.
    static std::shared_ptr<Lifecycle> make(Options options);

    // What the launch reaches; each has the application's own when not given (the program puts
    // its launch arguments into the standard suite's argument domain first).
    struct Collaborators {
        std::shared_ptr<platform::UserDefaults> userDefaults;
        // Null when the group suite cannot be opened.
        std::shared_ptr<platform::UserDefaults> groupUserDefaults;
        // Null leaves out what needs the configuration (tests of the launch rules).
        std::shared_ptr<Configuration> configuration;
        std::function<std::filesystem::path()> packagesFolder;
        std::shared_ptr<platform::SecretStore> legacySecretStore;
        // Where the builder's credentials are saved: the program's secret store when null.
        std::shared_ptr<platform::SecretStore> credentialStore;
        std::function<std::optional<std::filesystem::path>()> installedPackageURL;
        std::function<std::optional<std::filesystem::path>()> legacyInstalledPackageURL;
        std::function<bool()> copyLegacyItemsToNewLocation;
        // Until the display layer is installed: stand-ins that complete at once and keep nothing.
        std::shared_ptr<LifecycleContentController> contentController;
        std::shared_ptr<LifecycleStoreStatus> storeStatusManager;
        // Ends the process with a status, called from the main queue; the program's exit when
        // not given.
        std::function<void(int status)> exit;
    };
    // The application's launch: reads the defaults, makes the session, saves the builder's
    // credentials in builder preview, defines the sequences and starts the first one.
    static std::shared_ptr<Lifecycle> launch(Collaborators collaborators);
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
    std::optional<std::string> builderPreviewPackageURL;
    std::string lastPackageLoaded;
    bool isNormalMode = false;
    bool isReconfigureInProgress = false;
    bool isQuickViewInProgress = false;
    bool isPackageFlipPrepared = false;
    bool isPricingUpdated = false;
    bool isFreshLaunch = true;
    bool isDirectPackageLoad = false;
    bool isActiveBuilderSimulator = false;

    // Null for a lifecycle made by make().
    const std::shared_ptr<Configuration>& configuration() const { return configuration_; }
    const std::shared_ptr<Session>& session() const { return session_; }

    // Marks the installed package as shown: hands the selected store's hours to the store-status
    // manager, refreshes the content and posts "Lifecycle.packageChanged".
    void displayView(std::function<void()> completion = {});
    // Applies what waited for an idle moment: a prepared package (only the swap), else new prices
    // (one refresh).
    void applyPendingContent(std::function<void()> completion = {});
    // Records another environment, clears the registration and ends the process with status 0
    // from the main queue; the current environment changes nothing.
    void setEnvironment(EnvironmentType environment);
    void actualReconfigure();
    void simulatorStatusChanged(bool isActive);

    static constexpr std::string_view packageChangedNotification = "Lifecycle.packageChanged";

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
    void saveBuilderCredentials(const platform::UserDefaults& defaults);
    void startFirstSequence(const Collaborators& collaborators);

    std::shared_ptr<Configuration> configuration_;
    std::shared_ptr<Session> session_;
    std::shared_ptr<platform::SecretStore> credentialStore_;
    std::shared_ptr<LifecycleContentController> contentController_;
    std::shared_ptr<LifecycleStoreStatus> storeStatusManager_;
    std::function<void(int)> exit_;

    std::array<foundation::TaskSequencer, 5> sequencers_;
    std::array<std::vector<std::string>, 5> taskNames_;
    std::map<std::string, TaskBody> taskBodies_;
};

} // namespace vitrane::app
