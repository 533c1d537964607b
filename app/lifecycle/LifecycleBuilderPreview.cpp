// The lifecycle's builder-preview operations: the runtime preview settings beside a preview
// package, the attract loops of the previewed store and device type, and the builder bridge's
// entry points (messages in, content actions out, bridge packages).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "app/lifecycle/Lifecycle.h"
#include "app/ports/LifecyclePorts.h"
#include "app/server/DeviceFacts.h"
#include "app/session/Session.h"
#include "content/files/JSONCoding.h"
#include "content/mailbox/BridgeMessage.h"
#include "content/mailbox/SimulatorBridge.h"
#include "content/package/Package.h"
#include "content/package/RuntimePreviewSettings.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/Notification.h"
#include "platform/time/Clock.h"
#include "viewengine/actions/ContentAction.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::logging::Log;

namespace {

void sendPreviewEvent(ui::SystemEventType type, std::string message)
{
    ui::SystemEventManager::shared()->send(type, std::move(message));
}

std::optional<std::string> readRuntimeSettingsFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return std::nullopt;
    return bytes;
}

} // namespace

void Lifecycle::loadRuntimePreviewSettings(vitrane::core::Package& package)
{
    if (!package.url)
        return;
    auto settingsFile = *package.url;
    settingsFile.replace_extension(".rtps");
    std::optional<vitrane::core::RuntimePreviewSettings> settings;
    if (const auto bytes = readRuntimeSettingsFile(settingsFile)) {
        if (auto decoded = vitrane::core::decodeJSON<vitrane::core::RuntimePreviewSettings>(*bytes);
            decoded.isSuccess())
            settings = std::move(decoded).value();
    }
    if (settings) {
        package.applyRuntimePreviewSettings(std::move(*settings));
    } else {
        sendPreviewEvent(
            ui::SystemEventType::error, "Can't get the runtime preview settings for " + package.identifierString());
    }
    updateAttractLoops(package);
}

void Lifecycle::updateAttractLoops(vitrane::core::Package& package)
{
    if (!managers_.session)
        return;
    const auto store = package.store();
    managers_.session->selectedCountry = store.country;
    managers_.session->selectedStore = store;

    const std::string deviceType = package.zmmDeviceType();
    if (deviceType.empty()) {
        Log::debug("Package preview settings ZMM Device Type is empty");
        managers_.videoManager->deleteZMMVideos();
        return;
    }
    const std::string selection = package.identifierString() + ":" + store.storeNumber + ":" + deviceType;
    if (managers_.session->lastPreviewAttractLoops == selection) {
        Log::debug("Skipping duplicate preview attract loop update " + selection);
        return;
    }
    // Recorded before the download: a failed one is not tried again for the same selection.
    managers_.session->lastPreviewAttractLoops = selection;

    const auto storeNumber = managers_.session->userDefaults()->stringForKey("storeNumber").value_or("");
    const auto productType
        = (managers_.deviceFacts ? managers_.deviceFacts->productType() : DeviceFacts::system().productType())
              .value_or("");
    managers_.videoDownloadManager->downloadVideos(storeNumber, productType, deviceType,
        [weak = weak_from_this(), deviceType](std::optional<std::string> error) {
            // The download reports on the main queue or at once; the lifecycle belongs there.
            platform::DispatchQueue::main().async([weak, deviceType, error = std::move(error)] {
                if (auto self = weak.lock())
                    self->handleAttractLoopsDownload(error, deviceType);
            });
        });
}

void Lifecycle::handleAttractLoopsDownload(const std::optional<std::string>& error, const std::string& packageName)
{
    if (error) {
        sendPreviewEvent(
            ui::SystemEventType::error, "Attract loops for '" + packageName + "' failed to download: " + *error);
        if (mode_.isBuilderPreviewMode())
            managers_.videoManager->removeExistingVideos();
        return;
    }
    Log::debug("Attract loops for '" + packageName + "' downloaded");
    managers_.videoManager->installVideos();
}

void Lifecycle::touchIdleTimer()
{
    auto* idle = managers_.storeStatusManager ? managers_.storeStatusManager->idleDeviceManager() : nullptr;
    if (!idle)
        return;
    const auto uptime = platform::Clock::current().uptime();
    idle->setLastUserInteraction(std::chrono::duration<double>(uptime).count());
    idle->validateIdleTime();
}

void Lifecycle::monitorMessages(const platform::Notification& notification)
{
    const auto* bridgeNotification = notification.object.get<vitrane::core::BridgeMessageNotification>();
    Log::info("monitorMessages received notification: name = " + notification.name
        + (bridgeNotification ? ", object = " + bridgeNotification->description() + ")" : std::string()));
    if (bridgeNotification && managers_.bridgeMessageHandler)
        managers_.bridgeMessageHandler->handleBridgeMessage(*this, bridgeNotification->message);
}

void Lifecycle::performContentAction(const platform::Notification& notification)
{
    const auto* action = notification.object.get<ui::ContentAction>();
    if (!action)
        return;
    const auto encoded = vitrane::core::encodeJSON(*action);
    if (encoded.isFailure()) {
        sendPreviewEvent(ui::SystemEventType::error, "Unable to encode Content Action");
        return;
    }
    if (simulatorBridge_) {
        simulatorBridge_->send(
            vitrane::core::BridgeMessage(vitrane::core::BridgeMessageType::performContentAction, encoded.value()));
    }
}

void Lifecycle::imageCaptureComplete(const platform::Notification&)
{
}

void Lifecycle::loadPackage(const foundation::UUID& packageID, std::function<void()> completion)
{
    const auto finish = [&completion] {
        if (completion)
            platform::DispatchQueue::main().async(std::move(completion));
    };
    Log::info("loadPackage: " + packageID.uuidString());
    if (!simulatorBridge_) {
        finish();
        return;
    }
    Log::info("loadPackage: simulatorBridge is available");
    const auto packageURL = simulatorBridge_->packages() / (packageID.uuidString() + ".qvpkg");
    Log::info("loadPackage: packageURL is " + packageURL.string());
    std::error_code error;
    const bool exists = std::filesystem::exists(packageURL, error);
    Log::info(std::string("loadPackage: packageExists is ") + (exists ? "true" : "false"));
    if (!exists) {
        finish();
        return;
    }
    mode_.directPackageLoadEnded();
    managers_.builderPackageLoader->load(
        packageID, packageURL, shared_from_this(), [completion = std::move(completion)] {
            if (completion)
                completion();
        });
}

} // namespace vitrane::app
