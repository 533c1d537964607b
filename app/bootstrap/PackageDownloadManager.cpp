#include "app/bootstrap/PackageDownloadManager.h"

#include <array>
#include <cmath>
#include <utility>

#include "app/essentials/ProductSet.h"
#include "app/localization/LocalizationManager.h"
#include "app/ports/AnalyticsEvents.h"
#include "app/server/StoreEndpoints.h"
#include "app/session/Session.h"
#include "app/videos/VideoDownloadManager.h"
#include "content/backend/Country.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkRequestManagerDecoding.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/dataservices/Store.h"
#include "content/package/OnDevicePreviewSettings.h"
#include "content/sealing/EncryptionKey.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/location/Location.h"
#include "platform/progress/Progress.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::AnyError;
using foundation::TaskOutcome;
using foundation::logging::Log;
using vitrane::core::Store;

namespace {

constexpr std::array<std::pair<PackageDownloadManager::DownloadState, std::string_view>, 6> stateNames{{
    {PackageDownloadManager::DownloadState::idle, "idle"},
    {PackageDownloadManager::DownloadState::registration, "registration"},
    {PackageDownloadManager::DownloadState::package, "package"},
    {PackageDownloadManager::DownloadState::videos, "videos"},
    {PackageDownloadManager::DownloadState::noVideoPublishedFailure, "noVideoPublishedFailure"},
    {PackageDownloadManager::DownloadState::failed, "failed"},
}};

void sendInfo(std::string message)
{
    ui::SystemEventManager::shared()->send(ui::SystemEventType::info, std::move(message));
}
void sendError(std::string message)
{
    ui::SystemEventManager::shared()->send(ui::SystemEventType::error, std::move(message));
}

// A product known only by its part number.
essentials::Product partNumberOnly(std::string partNumber)
{
    essentials::Product product;
    product.partNumber = std::move(partNumber);
    return product;
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string text = "[";
    for (std::size_t i = 0; i < texts.size(); ++i)
        text += (i ? ", \"" : "\"") + texts[i] + "\"";
    return text + "]";
}

} // namespace

std::string_view PackageDownloadManager::rawValue(DownloadState state)
{
    for (const auto& [value, name] : stateNames)
        if (value == state)
            return name;
    return "idle";
}

std::optional<PackageDownloadManager::DownloadState> PackageDownloadManager::downloadState(std::string_view rawValue)
{
    for (const auto& [value, name] : stateNames)
        if (name == rawValue)
            return value;
    return std::nullopt;
}

double PackageDownloadManager::clampedFraction(double value)
{
    if (std::isnan(value))
        return 1;
    return value > 1 ? 1 : value;
}

PackageDownloadManager::PackageDownloadManager(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
{
}

PackageDownloadManager::~PackageDownloadManager() = default;

void PackageDownloadManager::setState(DownloadState newState)
{
    previousState_ = state.get();
    state = newState;
}

void PackageDownloadManager::startBootstrap()
{
    registerAndDownloadAndBootstrap(false, std::nullopt);
}

void PackageDownloadManager::startBootstrap(const vitrane::core::OnDevicePreviewSettings& settings)
{
    vitrane::core::Country country;
    country.countryCode2L = settings.countryCode2L;
    country.locales = std::vector<std::string>{};
    country.defaultLocale = std::string();
    const auto location = collaborators_.currentLocation ? collaborators_.currentLocation() : std::nullopt;
    const auto endpoint = endpoints::stores(country, location);
    if (!collaborators_.requestManager)
        return;

    // The answer arrives on the network-response queue; the session and the steps belong to the
    // main queue, so everything after the answer hops there.
    collaborators_.requestManager->request<std::vector<Store>>(endpoint, vitrane::core::networkResponseHandlerQueue(),
        foundation::coding::DecodeOptions{}, false, nullptr,
        std::function<void(std::optional<std::vector<Store>>)>([weak = weakSelf(), settings](
                                                                   std::optional<std::vector<Store>> stores) {
            if (!stores)
                return;
            platform::DispatchQueue::main().async([weak, settings, stores = std::move(*stores)] {
                const auto self = weak.lock();
                if (!self)
                    return;
                const Store* found = nullptr;
                for (const auto& store : stores)
                    if (store.storeNumber == settings.storeNumber) {
                        found = &store;
                        break;
                    }
                if (!found) {
                    sendError("Could not resolve store: " + settings.storeNumber);
                    logAppErrorEvent("store not found");
                    return;
                }
                auto& session = *self->collaborators_.session;
                session.setBootstrappedStore(std::nullopt);
                session.selectedStore = *found;
                std::vector<essentials::Product> accessories;
                for (const auto& partNumber : settings.accessories)
                    accessories.push_back(partNumberOnly(partNumber));
                session.selectedProductSet = essentials::ProductSet(partNumberOnly(settings.heroProductMPN),
                    std::move(accessories), std::nullopt, settings.packageID.uuidString(), settings.isLindrel, {});
                session.selectedPlanogramID.reset();
                platform::DispatchQueue::main().asyncAfter(handOverDelay, [weak, archive = settings.previewArchiveID] {
                    if (const auto self = weak.lock())
                        self->registerAndDownloadAndBootstrap(true, archive);
                });
            });
        }));
}

void PackageDownloadManager::registerAndDownloadAndBootstrap(
    bool asDevicePreview, std::optional<std::string> previewArchiveID)
{
    setState(DownloadState::registration);
    collaborators_.registrationManager->registerDevice(
        asDevicePreview, std::move(previewArchiveID), [weak = weakSelf()](RegistrationManager::RegisterResult result) {
            if (const auto self = weak.lock())
                self->handleRegistration(std::move(result));
        });
}

void PackageDownloadManager::handleRegistration(RegistrationManager::RegisterResult result)
{
    if (result.isFailure()) {
        const auto error = result.error();
        sendError("register error: " + error.description());
        logAppErrorEvent("package download error");
        downloadError = error;
        setState(DownloadState::failed);
        return;
    }
    const auto response = result.value();
    sendInfo("Register device success");
    // The response's own description leaves the encryption key out.
    Log::debug([&] { return "register success: " + response.description(); });

    auto& session = *collaborators_.session;
    if (session.selectedProductSet.get()) {
        session.selectedProductSet.modify(
            [&](auto& set) { set->heroProduct.customClassCode = response.customClassCode; });
        session.selectedProductSet.modify(
            [&](auto& set) { set->heroProduct.customSubClassCode = response.customSubClassCode; });
        session.selectedProductSet.modify(
            [&](auto& set) { set->heroProduct.customItemParameterCode = response.customItemParameterCode; });
    }
    registrationResponse_ = response;
    if (response.encryptionKey) {
        auto key = vitrane::core::EncryptionKey::make(*response.encryptionKey);
        if (key.isSuccess())
            session.setEncryptionKey(key.value());
        else
            sendError("Registration key could not be read; the current key is kept");
    }
    startPackageDownload();
    fetchSupportedLocalizations();
}

// Which translations the store's locales would need is only logged: nothing after the
// bootstrap reads them, so no request is sent.
void PackageDownloadManager::fetchSupportedLocalizations()
{
    const auto& store = collaborators_.session->selectedStore.get();
    if (!store)
        return;
    const auto current = collaborators_.currentLocaleIdentifier ? collaborators_.currentLocaleIdentifier()
                                                                : LocalizationManager::currentLocaleIdentifier();
    Log::debug([&] {
        return "Fetch supported localizations after device register : " + joined(store->supportedLocales) + " (current "
            + current + ")";
    });
}

void PackageDownloadManager::startPackageDownload()
{
    downloadError = std::nullopt;
    setState(DownloadState::package);
    if (!registrationResponse_) {
        setState(DownloadState::failed);
        return;
    }
    sendInfo("Start package download");
    // Only the download and its digest check: the registration sequence's install task unpacks
    // the archive into the staging folder, once.
    downloadProgress = collaborators_.registrationManager->downloadPackage(registrationResponse_->vastelCDNPackageURL,
        registrationResponse_->vastelCDNPackageMD5, [weak = weakSelf()](TaskOutcome downloaded) {
            if (const auto self = weak.lock())
                self->handlePackageOutcome(std::move(downloaded));
        });
}

void PackageDownloadManager::handlePackageOutcome(TaskOutcome outcome)
{
    Log::debug([&] {
        return std::string("result = ")
            + (outcome.isSuccess() ? "success" : "failure(" + outcome.error()->description() + ")");
    });
    cancellable_.cancel();
    cancellable_ = {};
    downloadProgress = nullptr;
    if (!outcome.isSuccess()) {
        downloadError = *outcome.error();
        setState(DownloadState::failed);
        return;
    }
    zmmDeviceType_ = registrationResponse_->resolvedZmmDeviceType().value_or(std::string());
    setState(DownloadState::videos);
    startVideoDownload();
}

void PackageDownloadManager::startVideoDownload()
{
    setState(DownloadState::videos);
    fractionCompleted = 0.0;
    videoDownloadManager_
        = collaborators_.makeVideoDownloadManager ? collaborators_.makeVideoDownloadManager() : nullptr;
    if (!videoDownloadManager_) {
        // Nothing can fetch the videos: the bootstrap goes on without them.
        setState(DownloadState::failed);
        platform::DispatchQueue::main().asyncAfter(handOverDelay, [weak = weakSelf()] {
            if (const auto self = weak.lock())
                self->startRegistrationSequence();
        });
        return;
    }
    videoDownloadManager_->cancelDownloadRetry();
    auto progress = videoDownloadManager_->downloadVideos(VideoDownloadManager::ZMMDeviceType{zmmDeviceType_},
        [weak = weakSelf(), manager = videoDownloadManager_](VideoDownloadManager::ItemsResult result) {
            const auto self = weak.lock();
            if (!self)
                return;
            if (result.isFailure()) {
                const auto error = result.error();
                sendError("Video Download failed. Error - Optional(\"" + error.description() + "\")");
                if (manager->isFailedWithNoVideoError()) {
                    const bool builderPreview
                        = self->collaborators_.isBuilderPreviewMode && self->collaborators_.isBuilderPreviewMode();
                    if (!builderPreview)
                        self->downloadError = error;
                    self->setState(DownloadState::noVideoPublishedFailure);
                } else {
                    self->downloadError = error;
                    self->setState(DownloadState::failed);
                }
            } else {
                self->setState(DownloadState::idle);
            }
            self->cancellable_.cancel();
            self->cancellable_ = {};
            self->downloadProgress = nullptr;
            platform::DispatchQueue::main().asyncAfter(handOverDelay, [weak] {
                if (const auto self = weak.lock())
                    self->startRegistrationSequence();
            });
        });
    // The completion may already have run (nothing was sent); then there is nothing to follow.
    if (state.get() != DownloadState::videos || !progress)
        return;
    downloadProgress = progress;
    observeFraction(progress->fractionCompletedPublisher());
}

void PackageDownloadManager::observeFraction(platform::AnyPublisher<double, platform::Never> fraction)
{
    cancellable_ = fraction.debounce(fractionDebounceInterval, platform::DispatchQueue::main())
                       .sink([weak = weakSelf()](const double& value) {
                           if (const auto self = weak.lock())
                               self->fractionCompleted = clampedFraction(value);
                       });
}

void PackageDownloadManager::startRegistrationSequence()
{
    downloadError = std::nullopt;
    setState(DownloadState::idle);
    sendInfo("Bootstrap started");
    if (collaborators_.startRegistrationSequence)
        collaborators_.startRegistrationSequence();
}

} // namespace vitrane::app
