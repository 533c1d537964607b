// The start-up task bodies of the lifecycle's sequences: permissions, device state, certificates,
// sign-on, authorisation, configuration, push token, translations and the administration state.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "app/configuration/Configuration.h"
#include "app/daemon/DemodInterface.h"
#include "app/errors/QVAError.h"
#include "app/lifecycle/AlertPresenter.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/lifecycle/PermissionProvider.h"
#include "app/localization/LocalizationManager.h"
#include "app/location/LocationManager.h"
#include "app/location/RootCertificateManager.h"
#include "app/ports/BasePushManager.h"
#include "app/ports/LifecyclePorts.h"
#include "app/server/AuthorizationManager.h"
#include "app/server/DeviceEndpoints.h"
#include "app/server/KeyloomBrimholdConfig.h"
#include "app/server/KeyloomBrimholdManager.h"
#include "app/server/SignOnClient.h"
#include "app/session/Session.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/files/JSONCoding.h"
#include "content/package/OnDevicePreviewSettings.h"
#include "foundation/logging/FileAdditions.h"
#include "foundation/logging/Log.h"
#include "foundation/network/URL.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/engine/SystemEvent.h"

#ifndef VITRANE_APP_VERSION
#define VITRANE_APP_VERSION "0"
#endif

namespace vitrane::app {

using foundation::TaskCompletion;
using foundation::TaskOutcome;
using foundation::logging::Log;

namespace {

void logTaskStart(std::string_view body)
{
    Log::debug("starting task: " + std::string(body));
}

void sendTaskEvent(ui::SystemEventType type, std::string message)
{
    ui::SystemEventManager::shared()->send(type, std::move(message));
}

void completeTask(const TaskCompletion& completion)
{
    completion(TaskOutcome::success());
}

const char* trueOrFalse(bool value)
{
    return value ? "true" : "false";
}

// A failure has been reported by the request manager; the sequence waits.
void authorizeThenComplete(const std::shared_ptr<AuthorizationManager>& manager, TaskCompletion completion)
{
    if (!manager)
        return;
    manager->authorize([completion = std::move(completion)](auto result) {
        if (result.isSuccess())
            completeTask(completion);
    });
}

// The identifier a builder names its preview package by: the last path component without its
// extension.
std::optional<foundation::UUID> previewPackageIdentifier(const std::filesystem::path& packageURL)
{
    return foundation::UUID::fromString(packageURL.stem().string());
}

// The on-device preview settings at a "previewSettingsURL": only a file address is read (another
// scheme fails like a file that cannot be read).
foundation::Result<vitrane::core::OnDevicePreviewSettings, std::string> readOnDevicePreviewSettings(
    const foundation::network::URL& url)
{
    using Outcome = foundation::Result<vitrane::core::OnDevicePreviewSettings, std::string>;
    const auto& text = url.absoluteString();
    const auto path = text.starts_with("file:") ? foundation::logging::pathFromFileURLText(text) : std::nullopt;
    if (!path)
        return Outcome::failure("The preview settings address " + text + " names no local file.");
    std::ifstream file(*path, std::ios::binary);
    if (!file)
        return Outcome::failure("The preview settings file " + path->string() + " could not be read.");
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return Outcome::failure("The preview settings file " + path->string() + " could not be read.");
    auto decoded = vitrane::core::decodeJSON<vitrane::core::OnDevicePreviewSettings>(bytes);
    if (decoded.isFailure())
        return Outcome::failure("The preview settings file " + path->string()
            + " is not in the correct format: " + decoded.error().description());
    return Outcome::success(std::move(decoded).value());
}

class AllowingPermissionProvider final : public PermissionProvider {
public:
    int bluetoothAuthorization() const override { return bluetoothAllowedAlways; }
};

} // namespace

std::shared_ptr<PermissionProvider> PermissionProvider::makeDefault()
{
    return std::make_shared<AllowingPermissionProvider>();
}

void Lifecycle::installTaskBodies()
{
    using Member = void (Lifecycle::*)(TaskCompletion);
    const std::pair<const char*, Member> bodies[] = {
        {"resetLifecycle", &Lifecycle::resetLifecycleTask},
        {"validateDeviceHeartbeat", &Lifecycle::validateDeviceHeartbeatTask},
        {"cameraAuth", &Lifecycle::cameraAuthTask},
        {"userNotificationsAuth", &Lifecycle::userNotificationsAuthTask},
        {"localNetworkAuth", &Lifecycle::localNetworkAuthTask},
        {"bluetoothAuth", &Lifecycle::bluetoothAuthTask},
        {"locationAuth", &Lifecycle::locationAuthTask},
        {"checkFreezeStatus", &Lifecycle::checkFreezeStatusTask},
        {"checkCertificates", &Lifecycle::checkForRootCertificates},
        {"checkIfLaunchedForScreenSaver", &Lifecycle::checkIfLaunchedForScreenSaverTask},
        {"checkSavedAuthData", &Lifecycle::checkSavedAuthDataTask},
        {"keyloom", &Lifecycle::keyloomTask},
        {"updateLocation", &Lifecycle::updateLocationTask},
        {"auth", &Lifecycle::authorizationTask},
        {"liteAuth", &Lifecycle::liteAuthorizationTask},
        {"fetchConfiguration", &Lifecycle::fetchConfigurationTask},
        {"updatePushToken", &Lifecycle::updatePushTokenTask},
        {"fetchLocalizations", &Lifecycle::fetchLocalizationsTask},
        {"showAdminUI", &Lifecycle::showAdminUITask},
        {"setupBuilderPreviewPackage", &Lifecycle::setupBuilderPreviewPackageTask},
        {"fetchStoreHours", &Lifecycle::fetchStoreHoursTask},
        {"installBundles", &Lifecycle::installBundlesTask},
        {"beginObservingForPrices", &Lifecycle::beginObservingForPricesTask},
        {"waitForPrices", &Lifecycle::waitForPricesTask},
        {"displayView", &Lifecycle::displayViewTask},
        {"postInstall", &Lifecycle::postInstallTask},
    };
    for (const auto& [name, member] : bodies)
        builtInBodies_[name] = member;
    // Steps with nothing to do on this platform: no log of their own.
    for (const char* name : {"fetchDeviceConfiguration", "startKioskModeIfRequired"})
        builtInBodies_[name] = &Lifecycle::completeAtOnce;
}

void Lifecycle::completeAtOnce(TaskCompletion completion)
{
    completeTask(completion);
}

std::optional<std::filesystem::path> Lifecycle::translationsFolder() const
{
    if (!managers_.groupContainer)
        return std::nullopt;
    return *managers_.groupContainer / std::string(LocalizationManager::localePath);
}

void Lifecycle::resetLifecycleTask(TaskCompletion completion)
{
    logTaskStart("resetLifecycleTask");
    completeTask(completion);
}

void Lifecycle::validateDeviceHeartbeatTask(TaskCompletion completion)
{
    logTaskStart("validateDeviceHeartbeatTask");
    completeTask(completion);
}

void Lifecycle::cameraAuthTask(TaskCompletion completion)
{
    logTaskStart("cameraAuthTask");
    completeTask(completion);
}

void Lifecycle::userNotificationsAuthTask(TaskCompletion completion)
{
    logTaskStart("userNotificationsAuthTask");
    completeTask(completion);
}

void Lifecycle::localNetworkAuthTask(TaskCompletion completion)
{
    logTaskStart("localNetworkAuthTask");
    completeTask(completion);
}

void Lifecycle::bluetoothAuthTask(TaskCompletion completion)
{
    if (mode_.isBuilderPreviewMode()) {
        completeTask(completion);
        return;
    }
    logTaskStart("bluetoothAuthTask");
    const int authorization = managers_.permissionProvider->bluetoothAuthorization();
    sendTaskEvent(ui::SystemEventType::info, "Current bluetooth authorization: " + std::to_string(authorization));
    if (authorization == PermissionProvider::bluetoothAllowedAlways) {
        completeTask(completion);
        return;
    }
    sendTaskEvent(ui::SystemEventType::info, "Sending request for Extension to trigger bluetooth auth prompt");
    platform::DispatchQueue::main().asyncAfter(1.0, [completion = std::move(completion)] { completeTask(completion); });
}

void Lifecycle::locationAuthTask(TaskCompletion completion)
{
    logTaskStart("locationAuthTask");
    // The sequence reaches this body through a weak reference: a lifecycle that has gone starts
    // no task at all.
    if (!mode_.isBuilderPreviewMode())
        managers_.locationManager->requestAuthorizationIfNeeded();
    completeTask(completion);
}

void Lifecycle::checkFreezeStatusTask(TaskCompletion completion)
{
    logTaskStart("checkFreezeStatusTask");
    const bool managed = managers_.demodManager->isManaged();
    const bool frozen = managers_.demodManager->isFrozen();
    sendTaskEvent(ui::SystemEventType::info,
        std::string("DeviceDetails: isManaged=") + trueOrFalse(managed) + " isFrozen=" + trueOrFalse(frozen)
            + " isLindrelDevice=" + trueOrFalse(managers_.session->isLindrelDevice()));
    if (managers_.session->isLindrelDevice())
        managers_.demodManager->wakeDemod();
    completeTask(completion);
}

void Lifecycle::checkForRootCertificates(TaskCompletion completion)
{
    if (!managers_.configuration || managers_.configuration->currentEnvironment() == EnvironmentType::production
        || mode_.isBuilderPreviewMode()) {
        completeTask(completion);
        return;
    }
    logTaskStart("checkForRootCertificates");
    managers_.certificateManager->checkRootCertificates(
        [weak = weak_from_this(), completion = std::move(completion)](RootCertificateManager::CheckResult result) {
            if (result.isSuccess()) {
                completeTask(completion);
                return;
            }
            if (auto self = weak.lock())
                self->managers_.alertPresenter->present(startupalerts::certificatesRequired(
                    *self->managers_.localizationManager, result.error().certificates));
            completion(TaskOutcome::failure(result.error()));
        });
}

void Lifecycle::checkIfLaunchedForScreenSaverTask(TaskCompletion completion)
{
    logTaskStart("checkIfLaunchedForScreenSaverTask");
    if (managers_.invokedIdleBySystem && managers_.invokedIdleBySystem()) {
        if (auto* idle = managers_.storeStatusManager->idleDeviceManager())
            idle->markDeviceIdle(idle->systemIdleTime().value_or(0));
    }
    completeTask(completion);
}

void Lifecycle::checkSavedAuthDataTask(TaskCompletion completion)
{
    if (mode_.isBuilderPreviewMode()) {
        // Kept in the secret store, where the launch saved them; missing or unreadable ones are
        // passed over.
        if (auto saved = loadAuthTokenSettings(managers_.credentialStore))
            savedAuthData_ = std::move(*saved);
    }
    completeTask(completion);
}

void Lifecycle::keyloomTask(TaskCompletion completion)
{
    logTaskStart("keyloomTask");
    if (!managers_.configuration) {
        completeTask(completion);
        return;
    }
    const auto environment = managers_.configuration->currentEnvironment();
    if (mode_.isBuilderPreviewMode() && savedAuthData_ && savedAuthData_->isValid(environment)) {
        Log::debug("Using savedAuthData, don't do Keyloom");
        completeTask(completion);
        return;
    }
    const auto config = KeyloomBrimholdConfig::forEnvironment(environment, mode_.isReconfigureInProgress());
    managers_.keyloomManager->authenticate(config,
        [weak = weak_from_this(), completion = std::move(completion)](
            bool success, std::optional<std::string> ticket, std::optional<std::string> userName) {
            auto self = weak.lock();
            if (!self)
                return;
            if (success) {
                sendTaskEvent(ui::SystemEventType::info, "Logged in to Keyloom as: " + userName.value_or("?"));
                self->managers_.session->authServiceTicket = std::move(ticket);
                completeTask(completion);
                return;
            }
            if (self->mode_.isReconfigureInProgress()) {
                self->mode_.reconfigureAbandoned();
                self->cancelAllSequences();
                completion(TaskOutcome::failure(QVAError(QVAError::Kind::unknown)));
                return;
            }
            if (self->mode_.isFreshLaunch()) {
                // Without a reachable sign-on service (no address configured, no display) every
                // request fails at once: starting again would loop. The failure's alert says why;
                // the sequence waits.
                if (!self->managers_.signOnClient->isServiceAvailable()) {
                    Log::error("No sign-on service: the start-up waits at the sign-on");
                    return;
                }
                platform::DispatchQueue::main().async([weak] {
                    if (auto lifecycle = weak.lock())
                        lifecycle->restartRunningDeliverySequence();
                });
            }
        });
}

void Lifecycle::updateLocationTask(TaskCompletion completion)
{
    logTaskStart("updateLocationTask");
    if (mode_.isBuilderPreviewMode() || managers_.session->userDefaults()->boolForKey("isPreviewingPackage")) {
        managers_.locationManager->updateLocation([](bool) {});
        completeTask(completion);
        return;
    }
    managers_.locationManager->updateLocation([completion = std::move(completion)](bool) { completeTask(completion); });
}

void Lifecycle::authorizationTask(TaskCompletion completion)
{
    logTaskStart("authorizationTask");
    if (managers_.configuration && mode_.isBuilderPreviewMode() && savedAuthData_
        && savedAuthData_->isValid(managers_.configuration->currentEnvironment())) {
        Log::debug("Using savedAuthData for authorization.");
        managers_.session->qvxAuthToken = savedAuthData_->qvxAuthToken;
        managers_.session->setDeviceSharedSecretKey(savedAuthData_->deviceSharedSecretKey);
        managers_.session->setDeviceID(savedAuthData_->deviceID);
        completeTask(completion);
        return;
    }
    authorizeThenComplete(authorizationManager(), std::move(completion));
}

void Lifecycle::liteAuthorizationTask(TaskCompletion completion)
{
    logTaskStart("liteAuthorizationTask");
    authorizeThenComplete(authorizationManager(), std::move(completion));
}

void Lifecycle::fetchConfigurationTask(TaskCompletion completion)
{
    sendTaskEvent(ui::SystemEventType::info, "starting task: fetchConfigurationTask");
    const bool preview = mode_.isBuilderPreviewMode();
    const bool forDelivery = startingSequence_ == Sequence::delivery;
    if (preview)
        completeTask(completion);
    if (!managers_.configuration) {
        if (!preview)
            completeTask(completion);
        return;
    }
    managers_.configuration->fetchAppConfiguration(managers_.networkManager, std::nullopt,
        [weak = weak_from_this(), preview, forDelivery, completion = std::move(completion)](
            std::optional<ConfigurationFetchError> error) {
            auto self = weak.lock();
            if (!self)
                return;
            if (error) {
                sendTaskEvent(ui::SystemEventType::error, "app configuration fetch failed");
                // Only the first launch's delivery waits on the configuration; the other
                // sequences carry on with the one they have.
                if (forDelivery && self->sequencer(Sequence::delivery).isRunning()) {
                    if (!preview) {
                        const auto profiles = self->managers_.configuration->installedProfiles();
                        self->managers_.alertPresenter->present(startupalerts::configurationFetchFailed(
                            *self->managers_.localizationManager, VITRANE_APP_VERSION, profiles && !profiles->empty(),
                            self->managers_.configuration->currentEnvironment()));
                    }
                    return;
                }
            }
            if (!preview)
                completeTask(completion);
        });
}

void Lifecycle::updatePushTokenTask(TaskCompletion completion)
{
    logTaskStart("updatePushTokenTask");
    if (!mode_.isBuilderPreviewMode())
        pushManager()->sendPushToken();
    completeTask(completion);
}

void Lifecycle::fetchLocalizationsTask(TaskCompletion completion)
{
    logTaskStart("fetchLocalizationsTask");
    if (mode_.isBuilderPreviewMode() || !managers_.networkManager) {
        completeTask(completion);
        return;
    }
    const std::string locale = LocalizationManager::currentLocaleIdentifier();
    // Read at the next start (the tables are fixed once read); every outcome completes the task.
    managers_.networkManager->request(endpoints::translations(locale), platform::DispatchQueue::main(), false, {},
        [folder = translationsFolder(), locale, completion = std::move(completion)](
            foundation::network::RequestResult result) {
            if (result.isFailure()) {
                Log::error("Translations request for " + locale + " failed: " + result.error().description());
            } else {
                const auto& data = result.value().data();
                const auto table = LocalizationManager::decodeTable(
                    std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
                if (!table) {
                    Log::error("Translations answer for " + locale + " is no JSON object of texts");
                } else if (!folder) {
                    Log::error("No application group container to save the translations in");
                } else if (auto failed = LocalizationManager::saveTable(*folder, locale, *table)) {
                    Log::error("Saving the translations for " + locale + " failed: " + failed.message());
                } else {
                    Log::info("Saved " + std::to_string(table->size()) + " translations for " + locale);
                }
            }
            completeTask(completion);
        });
}

void Lifecycle::setupBuilderPreviewPackageTask(TaskCompletion completion)
{
    sendTaskEvent(ui::SystemEventType::info, "starting task: setupBuilderPreviewPackageTask");
    const auto fail = [this](const std::string& reason) { reportStartupFailure(reason); };
    if (!builderPreviewPackageURL_) {
        Log::error("Unable to Load QVB Preview");
        fail("No builder preview package was given (\"builderPreviewPackageURL\").");
        return;
    }
    const auto packageURL = foundation::logging::pathFromFileURLText(*builderPreviewPackageURL_);
    if (!packageURL) {
        Log::error("Unable to Load QVB Preview");
        fail("The builder preview package " + *builderPreviewPackageURL_ + " is no local folder.");
        return;
    }
    const auto packageID = previewPackageIdentifier(*packageURL);
    if (!packageID) {
        Log::error("Unable to Load QVB Preview");
        fail("The builder preview package " + packageURL->string() + " is not named by a package identifier.");
        return;
    }

    std::optional<foundation::network::URL> settingsURL;
    if (managers_.session) {
        if (const auto text = managers_.session->userDefaults()->stringForKey("previewSettingsURL"))
            settingsURL = foundation::network::URL::fromString(*text);
    }
    if (settingsURL) {
        auto settings = readOnDevicePreviewSettings(*settingsURL);
        if (settings.isFailure()) {
            Log::error("Unable to load OnDevicePreview file");
            sendTaskEvent(ui::SystemEventType::error, settings.error());
            fail(settings.error());
            return;
        }
        // From here on the device is bootstrapped like a real one, not previewing for the builder.
        mode_.builderPreviewLeft();
        platform::DispatchQueue::main().async([weak = weak_from_this(), settings = std::move(settings).value(),
                                                  completion = std::move(completion)] {
            auto self = weak.lock();
            if (!self)
                return;
            self->managers_.downloadAndBootstrapManager->startBootstrap(settings);
            completeTask(completion);
        });
        return;
    }

    platform::DispatchQueue::main().async([weak = weak_from_this(), packageID = *packageID, packageURL = *packageURL,
                                              completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self)
            return;
        self->managers_.builderPackageLoader->load(
            packageID, packageURL, self, [completion] { completeTask(completion); });
    });
}

void Lifecycle::showAdminUITask(TaskCompletion)
{
    logTaskStart("showAdminUITask");
    // The sequence stays here while the staff use the administration window.
    mode_.administrationShown();
    // Where the platform offers its settings command only in a window on show, the program opens
    // the window for the staff.
    platform::NotificationCenter::defaultCenter().post(std::string(LifecycleNotificationName::administrationNeeded));
}

} // namespace vitrane::app
