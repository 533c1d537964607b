#include "app/lifecycle/Lifecycle.h"

#include <cstdio>
#include <utility>

#include "foundation/logging/Log.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::TaskSequencer;
using foundation::logging::Log;

namespace {

// Numbers are formatted alone and then joined: task names and error texts may hold a "%".
std::string lifecycleNumber(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string lifecycleTaskText(const foundation::TaskExecutable* task)
{
    return task ? task->description().value_or("nil") : "nil";
}

void sendLifecycleEvent(ui::SystemEventType type, std::string message)
{
    ui::SystemEventManager::shared()->send(type, std::move(message));
}

std::size_t indexOf(Lifecycle::Sequence sequence)
{
    return static_cast<std::size_t>(sequence);
}

} // namespace

std::string_view Lifecycle::name(Sequence sequence)
{
    switch (sequence) {
    case Sequence::delivery:
        return "delivery";
    case Sequence::deliveryRecovery:
        return "deliveryRecovery";
    case Sequence::restartDelivery:
        return "restartDelivery";
    case Sequence::registration:
        return "registration";
    case Sequence::reconfigure:
        return "reconfigure";
    }
    return "unknown";
}

std::shared_ptr<Lifecycle> Lifecycle::make(Options options)
{
    auto lifecycle = std::shared_ptr<Lifecycle>(new Lifecycle(options));
    lifecycle->defineSequences();
    return lifecycle;
}

Lifecycle::Lifecycle(Options options)
    : isBuilderPreviewMode(options.isBuilderPreviewMode)
{
}

TaskSequencer Lifecycle::sequencer(Sequence sequence) const
{
    return sequencers_[indexOf(sequence)];
}

const std::vector<std::string>& Lifecycle::taskNames(Sequence sequence) const
{
    return taskNames_[indexOf(sequence)];
}

void Lifecycle::setTaskBody(const std::string& taskName, TaskBody body)
{
    taskBodies_[taskName] = std::move(body);
}

void Lifecycle::runTask(const std::string& taskName, foundation::TaskCompletion completion)
{
    Log::info("starting task: " + taskName);
    if (auto found = taskBodies_.find(taskName); found != taskBodies_.end() && found->second) {
        found->second(*this, std::move(completion));
        return;
    }
    completion(foundation::TaskOutcome::success());
}

void Lifecycle::defineSequence(Sequence sequence, const char* fieldName,
    const std::vector<std::pair<std::string, std::vector<std::string>>>& table)
{
    auto& sequencer = sequencers_[indexOf(sequence)];
    auto& names = taskNames_[indexOf(sequence)];
    std::map<std::string, TaskSequencer::Task> registered;
    for (const auto& [taskName, dependencyNames] : table) {
        TaskSequencer::Dependencies dependencies;
        for (const auto& dependency : dependencyNames) {
            if (auto found = registered.find(dependency); found != registered.end())
                dependencies.push_back(std::cref(found->second));
        }
        auto task = sequencer.registerTask(
            taskName, dependencies, [weak = weak_from_this(), taskName](foundation::TaskCompletion completion) {
                if (auto self = weak.lock())
                    self->runTask(taskName, std::move(completion));
            });
        if (task.isFailure()) {
            sendLifecycleEvent(
                ui::SystemEventType::error, std::string(fieldName) + " failed: " + task.error().description());
            return;
        }
        registered.emplace(taskName, std::move(task.value()));
        names.push_back(taskName);
    }
}

void Lifecycle::defineSequences()
{
    const bool preview = isBuilderPreviewMode;
    std::vector<std::pair<std::string, std::vector<std::string>>> delivery{
        {"resetLifecycle", {}},
        {"bluetoothAuth", {"resetLifecycle"}},
        {"cameraAuth", {"resetLifecycle"}},
        {"userNotificationsAuth", {"bluetoothAuth"}},
        {"localNetworkAuth", {"resetLifecycle"}},
        {"locationAuth", {"resetLifecycle"}},
        {"checkFreezeStatus",
            {"bluetoothAuth", "localNetworkAuth", "cameraAuth", "userNotificationsAuth", "locationAuth"}},
        {"checkSavedAuthData", {"checkFreezeStatus"}},
        {"checkCertificates", {"checkSavedAuthData"}},
        {"keyloom", {"checkCertificates"}},
        {"updateLocation", {"keyloom"}},
        {"auth", {"updateLocation"}},
        {"fetchConfiguration", {"auth"}},
        {"updatePushToken", {preview ? "auth" : "fetchConfiguration"}},
        {"fetchLocalizations", {preview ? "auth" : "updatePushToken"}},
    };
    if (preview)
        delivery.push_back({"setupBuilderPreviewPackage", {"auth"}});
    else
        delivery.push_back({"showAdminUI", {"fetchLocalizations"}});
    defineSequence(Sequence::delivery, "deliverySequence", delivery);

    defineSequence(Sequence::deliveryRecovery, "deliveryRecoverySequence",
        {
            {"validateDeviceHeartbeat", {}},
            {"checkFreezeStatus", {"validateDeviceHeartbeat"}},
            {"fetchConfiguration", {"checkFreezeStatus"}},
            {"beginObservingForPrices", {"fetchConfiguration"}},
            {"displayView", {"beginObservingForPrices"}},
            {"waitForPrices", {"beginObservingForPrices"}},
            {"fetchDeviceConfiguration", {"displayView", "waitForPrices"}},
            {"fetchLocalizations", {"fetchDeviceConfiguration"}},
            {"updateLocation", {"fetchLocalizations"}},
            {"updatePushToken", {"updateLocation"}},
            {"startKioskModeIfRequired", {"updatePushToken"}},
            {"checkIfLaunchedForScreenSaver", {"startKioskModeIfRequired"}},
        });
    defineSequence(Sequence::restartDelivery, "restartDeliverySequence",
        {
            {"resetLifecycle", {}},
            {"checkCertificates", {"resetLifecycle"}},
            {"keyloom", {"checkCertificates"}},
            {"updateLocation", {"keyloom"}},
            {"auth", {"updateLocation"}},
            {"fetchConfiguration", {"auth"}},
            {"updatePushToken", {"fetchConfiguration"}},
            {"fetchLocalizations", {"updatePushToken"}},
            {"showAdminUI", {"fetchLocalizations"}},
        });
    defineSequence(Sequence::registration, "registrationSequence",
        {
            {"fetchStoreHours", {}},
            {"fetchDeviceConfiguration", {"fetchStoreHours"}},
            {"installBundles", {"fetchDeviceConfiguration"}},
            {"updatePushToken", {"installBundles"}},
            {"beginObservingForPrices", {"updatePushToken"}},
            {"displayView", {"beginObservingForPrices"}},
            {"waitForPrices", {"beginObservingForPrices"}},
            {"postInstall", {"displayView", "waitForPrices"}},
            {"startKioskModeIfRequired", {"postInstall"}},
        });
    defineSequence(Sequence::reconfigure, "reconfigureSequence",
        {
            {"keyloom", {}},
            {"liteAuth", {"keyloom"}},
            {"fetchConfiguration", {"liteAuth"}},
            {"fetchDeviceConfiguration", {"fetchConfiguration"}},
            {"fetchLocalizations", {"fetchDeviceConfiguration"}},
            {"showAdminUI", {"fetchLocalizations"}},
        });
}

std::optional<TaskSequencer::SequencerError> Lifecycle::executeReporting(
    TaskSequencer& sequencer, const std::string& sequenceName)
{
    auto report = [](const foundation::TaskExecutable& task, double duration, float progress) {
        Log::debug([&] {
            return "report: " + lifecycleNumber("%.3f", duration) + " s "
                + lifecycleNumber("%.0f", static_cast<double>(progress) * 100)
                + "% taskExecutable: " + lifecycleTaskText(&task);
        });
    };
    auto cancelled = [sequenceName] { sendLifecycleEvent(ui::SystemEventType::info, "Cancelled sequence " + sequenceName); };
    auto finished = [sequenceName](const TaskSequencer::SequenceReport& result) {
        const std::string duration = lifecycleNumber("%.3f", result.totalDuration);
        if (const auto* error = result.outcome.error()) {
            sendLifecycleEvent(ui::SystemEventType::error,
                "Failed to complete sequence " + sequenceName + " failed: " + error->description()
                    + " lastTask: " + lifecycleTaskText(result.lastTask.get()) + " totalDuration " + duration + " s");
            return;
        }
        Log::info(*Log::logManager(), Log::name(), true,
            "Completed sequence " + sequenceName + " totalDuration " + duration + " s");
    };
    return sequencer.execute(std::move(report), std::move(cancelled), std::move(finished));
}

void Lifecycle::startSequence(Sequence sequence, bool abortingCurrentSequence)
{
    if (abortingCurrentSequence) {
        for (const auto other : allSequences) {
            if (other != sequence)
                sequencers_[indexOf(other)].cancel();
        }
    }
    const std::string sequenceName(name(sequence));
    if (auto refused = executeReporting(sequencers_[indexOf(sequence)], sequenceName))
        sendLifecycleEvent(
            ui::SystemEventType::error, "Executing sequence " + sequenceName + " failed: " + refused->description());
}

void Lifecycle::cancelAllSequences()
{
    for (auto& sequencer : sequencers_)
        sequencer.cancel();
}

void Lifecycle::restartRunningDeliverySequence()
{
    for (const auto sequence : {Sequence::delivery, Sequence::restartDelivery}) {
        if (sequencers_[indexOf(sequence)].isRunning()) {
            cancelAllSequences();
            startSequence(sequence, false);
            return;
        }
    }
}

} // namespace vitrane::app
