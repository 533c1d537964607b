// Applying the pending updates: each kind fetches its content with the announced notify UUID,
// applies it and records the notify UUID; every answer hops to the main queue first.
#include <filesystem>
#include <utility>

#include "app/configuration/Configuration.h"
#include "app/ports/DeviceMode.h"
#include "app/ports/LifecycleContext.h"
#include "app/ports/LifecyclePorts.h"
#include "app/registration/RegistrationManager.h"
#include "app/server/DeviceEndpoints.h"
#include "app/session/Session.h"
#include "app/store/StoreManager.h"
#include "app/updates/PricingData.h"
#include "app/updates/PricingManager.h"
#include "app/updates/PushManager.h"
#include "app/updates/PushManagerSupport.h"
#include "app/videos/VideoDownloadManager.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/backend/QVXContentResponse.h"
#include "content/backend/QVXHeader.h"
#include "content/package/Package.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueTask.h"
#include "platform/time/Clock.h"

namespace vitrane::app {

namespace {

using foundation::AnyError;
using foundation::logging::Log;
using foundation::network::RequestResult;
using foundation::network::TolvarNetworkError;
using push_detail::boolText;
using vitrane::ui::SystemEventType;

// Runs the work on the main queue while the manager lives.
template <typename Work> void onMain(const std::weak_ptr<PushManager*>& weak, Work work)
{
    platform::DispatchQueue::main().async(
        platform::weakTask(weak, [work = std::move(work)](PushManager* self) mutable { work(*self); }));
}

std::string transactionID(const TolvarNetworkError& error)
{
    if (error.response() && error.response()->request())
        return error.response()->request()->value(vitrane::core::QVXHeader::transactionID).value_or("");
    return {};
}

} // namespace

void PushManager::processPendingUpdates()
{
    collaborators_.session->setPendingUpdateDate(std::nullopt);
    if (!isNormalMode() && !isQuickViewInProgress()) {
        vitrane::ui::SystemEventManager::shared()->send(SystemEventType::error,
            std::string("All updates canceled. isNormalMode = ") + boolText(isNormalMode())
                + ", isQuickViewInProgress = " + boolText(isQuickViewInProgress()));
        pendingUpdates_.clear();
        return;
    }
    const auto pending = pendingUpdates_;
    for (const auto& [asset, notifyUUID] : pending) {
        switch (asset) {
        case ContentAssetID::pricing:
            updatePricing(notifyUUID, asset);
            break;
        case ContentAssetID::package:
            updatePackage(notifyUUID, asset);
            break;
        case ContentAssetID::storeHours:
            updateStoreHours(notifyUUID, asset);
            break;
        case ContentAssetID::appConfig:
            fetchConfiguration(notifyUUID, asset);
            break;
        case ContentAssetID::storeConfig:
            // Nothing is fetched for the store configuration. Left pending it would hold the quiet
            // period back for good; the next check finds it again.
            dropPending(asset);
            break;
        case ContentAssetID::video:
            updateVideos(notifyUUID, asset);
            break;
        }
    }
    // When only the store configuration was pending, nothing else ends the cycle.
    if (pending.contains(ContentAssetID::storeConfig))
        startAutoLockTimer();
}

void PushManager::updatePackage(const std::string& notifyUUID, ContentAssetID asset)
{
    const auto report = reporter();
    auto& session = *collaborators_.session;
    const auto owner = lifecycle();
    const bool flipPrepared = owner && owner->mode().isPackageFlipPrepared();
    report(SystemEventType::info,
        std::string("PushManager - isDownloadInProgress: ") + boolText(session.isDownloadInProgress)
            + " isPackageFlipPrepared: " + boolText(flipPrepared));
    const auto local = session.localContentStatusMap()->map();
    const auto found = local.find(asset);
    const std::string localText = found == local.end() ? "nil" : "Optional(\"" + found->second + "\")";
    report(SystemEventType::info, "local value: " + localText + " server value: " + notifyUUID);

    std::error_code error;
    const bool installed = std::filesystem::is_directory(packagesFolder(), error);
    if (session.isDownloadInProgress || flipPrepared || !installed || !isNormalMode()
        || !collaborators_.registrationManager) {
        dropPending(asset);
        return;
    }
    collaborators_.registrationManager->downloadAndInstallPackageUpdate(
        notifyUUID, [weak = std::weak_ptr<PushManager*>(self_), notifyUUID, asset](foundation::TaskOutcome outcome) {
            onMain(weak, [notifyUUID, asset, outcome = std::move(outcome)](PushManager& self) {
                if (outcome.isSuccess()) {
                    if (const auto owner = self.lifecycle())
                        owner->mode().packageFlipPrepared();
                    self.completeUpdate(notifyUUID, asset);
                } else {
                    const auto text = "Package update for " + notifyUUID + " failed: " + outcome.error()->description();
                    self.reporter()(SystemEventType::error, text);
                    self.dropPending(asset);
                    self.startAutoLockTimer();
                }
                self.collaborators_.session->isDownloadInProgress = false;
            });
        });
}

void PushManager::updatePricing(const std::string& notifyUUID, ContentAssetID asset)
{
    reporter()(SystemEventType::info, "Force price update for assetID " + notifyUUID);
    auto package = collaborators_.currentPackage ? collaborators_.currentPackage() : nullptr;
    if (!package) {
        if (const auto owner = lifecycle(); owner && owner->rootViewController())
            package = owner->rootViewController()->currentPackage();
    }
    if (!package) {
        dropPending(asset);
        startAutoLockTimer();
        return;
    }
    forcePricingUpdate(package, notifyUUID, [weak = std::weak_ptr<PushManager*>(self_), notifyUUID, asset](bool done) {
        onMain(weak, [notifyUUID, asset, done](PushManager& self) {
            if (done) {
                self.completeUpdate(notifyUUID, asset);
            } else {
                self.dropPending(asset);
                self.startAutoLockTimer();
            }
        });
    });
}

void PushManager::forcePricingUpdate(const std::shared_ptr<vitrane::core::Package>& package,
    const std::string& notifyUUID, std::function<void(bool)> completion)
{
    auto pricingManager = std::make_shared<PricingManager>(PricingManager::Collaborators{
        .isBuilderPreviewMode =
            [weak = collaborators_.lifecycle] {
                const auto lifecycle = weak.lock();
                return lifecycle && lifecycle->mode().isBuilderPreviewMode();
            },
        .networkManager = collaborators_.networkManager,
        .userDefaults = collaborators_.session->userDefaults(),
        .packagesFolder = packagesFolder(),
        .writeFile = {},
    });
    const auto report = reporter();
    const auto request = package->contentRequest(false);
    if (request.filterKeys.empty())
        Log::warning("Passing empty filterKeys to server for price update");
    const auto packageID = package->identifier().uuidString();
    auto endpoint = endpoints::pricingUpdate(notifyUUID, request);
    if (!endpoint || !collaborators_.networkManager) {
        report(SystemEventType::error, "Can not fetch update pricing for package " + packageID);
        completion(false);
        return;
    }
    auto failed = [report, packageID, completion](const std::string& error) {
        report(SystemEventType::error, "Fetch update pricing for package " + packageID + " error: " + error);
        completion(false);
    };
    collaborators_.networkManager->request(*endpoint, vitrane::core::networkResponseHandlerQueue(), true, nullptr,
        [weak = std::weak_ptr<PushManager*>(self_), report, pricingManager, package, packageID, request, completion,
            failed](RequestResult result) {
            if (result.isFailure()) {
                if (result.error().kind() != TolvarNetworkError::Kind::statusCode)
                    report(SystemEventType::error,
                        "Fetch update pricing for package " + packageID + " TXN ID: " + transactionID(result.error()));
                failed(result.error().description());
                return;
            }
            const auto& body = result.value().data();
            auto decoded = foundation::coding::decode<std::vector<vitrane::core::QVXContentResponse>>(
                std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
            if (decoded.isFailure()) {
                failed(decoded.error().description());
                return;
            }
            PricingData data{request, std::move(decoded.value())};
            // The lifecycle's flags, the session and the package belong to the main thread.
            onMain(weak,
                [report, pricingManager, package, packageID, completion, failed, data = std::move(data)](
                    PushManager& self) {
                    if (auto failure = pricingManager->save(data)) {
                        failed(failure->description());
                        return;
                    }
                    const auto owner = self.lifecycle();
                    if (owner)
                        owner->mode().pricingUpdated();
                    self.collaborators_.session->setPricingUpdatedDate(platform::Clock::current().now());
                    const bool screenSaver
                        = self.collaborators_.isScreenSaverShowing && self.collaborators_.isScreenSaverShowing();
                    if (self.isNormalMode() && !screenSaver) {
                        // The lifecycle applies the saved prices at the next idle moment.
                        completion(true);
                        return;
                    }
                    pricingManager->apply(
                        data, package, true, [report, packageID, completion, failed](PricingManager::Outcome outcome) {
                            if (outcome.isFailure()) {
                                failed(outcome.error().description());
                                return;
                            }
                            report(SystemEventType::info, "Fetch update pricing for package " + packageID + " success");
                            completion(true);
                        });
                });
        });
}

void PushManager::updateStoreHours(const std::string& notifyUUID, ContentAssetID asset)
{
    reporter()(SystemEventType::info, "Fetch store hours update for assetID " + notifyUUID + ".");
    std::shared_ptr<StoreManager> storeManager;
    if (collaborators_.makeStoreManager)
        storeManager = collaborators_.makeStoreManager();
    else
        storeManager = std::make_shared<StoreManager>(
            StoreManager::Collaborators{[manager = collaborators_.networkManager] { return manager; }, nullptr});
    storeManager->fetchStoreHoursUpdate(notifyUUID,
        [weak = std::weak_ptr<PushManager*>(self_), storeManager, notifyUUID, asset](
            StoreManager::StoreHoursResult result) {
            onMain(weak, [notifyUUID, asset, result = std::move(result)](PushManager& self) {
                if (result.isFailure()) {
                    self.reporter()(
                        SystemEventType::info, "Fetch store hours update for assetID " + notifyUUID + " failed.");
                    self.dropPending(asset);
                    self.startAutoLockTimer();
                    return;
                }
                self.collaborators_.session->selectedStoreHours = result.value();
                if (self.collaborators_.saveStoreHours)
                    self.collaborators_.saveStoreHours(result.value());
                self.completeUpdate(notifyUUID, asset);
            });
        });
}

void PushManager::fetchConfiguration(const std::string& notifyUUID, ContentAssetID asset)
{
    reporter()(SystemEventType::info, "fetchConfiguration for assetId " + notifyUUID);
    auto finish = [weak = std::weak_ptr<PushManager*>(self_), notifyUUID, asset](bool success) {
        onMain(weak, [notifyUUID, asset, success](PushManager& self) {
            if (success) {
                self.completeUpdate(notifyUUID, asset);
                return;
            }
            self.reporter()(SystemEventType::error, "fetchConfiguration for assetId " + notifyUUID + " failed.");
            self.dropPending(asset);
            self.startAutoLockTimer();
        });
    };
    const auto configuration = collaborators_.configuration;
    if (!configuration || !collaborators_.networkManager) {
        finish(false);
        return;
    }
    collaborators_.networkManager->request(endpoints::configurationUpdate(notifyUUID), platform::DispatchQueue::main(),
        true, nullptr, [configuration, notifyUUID, finish](RequestResult result) {
            configuration->handleConfigurationResponse(std::move(result), notifyUUID,
                [finish](std::optional<ConfigurationFetchError> error) { finish(!error.has_value()); });
        });
}

void PushManager::updateVideos(const std::string& notifyUUID, ContentAssetID asset)
{
    reporter()(SystemEventType::info, "Update and post video status");
    if (!collaborators_.videoDownloadManager) {
        dropPending(asset);
        startAutoLockTimer();
        return;
    }
    collaborators_.videoDownloadManager->downloadVideos(VideoDownloadManager::NotifyUUID{notifyUUID},
        [weak = std::weak_ptr<PushManager*>(self_), notifyUUID, asset](foundation::TaskOutcome outcome) {
            onMain(weak, [notifyUUID, asset, success = outcome.isSuccess()](PushManager& self) {
                if (!success) {
                    self.dropPending(asset);
                    self.startAutoLockTimer();
                    return;
                }
                self.collaborators_.session->setVideoUpdateDate(platform::Clock::current().now());
                self.completeUpdate(notifyUUID, asset);
            });
        });
    pendingUpdates_[asset] = notifyUUID;
}

void PushManager::completeUpdate(const std::string& notifyUUID, ContentAssetID asset)
{
    auto& map = *collaborators_.session->localContentStatusMap();
    if (asset == ContentAssetID::package) {
        // Kept until the swap ends, to undo a swap that fails.
        const auto before = map.map();
        const auto found = before.find(asset);
        tokenBeforeStagedPackage_
            = found == before.end() ? std::optional<std::string>() : std::optional<std::string>(found->second);
    }
    map.set(asset, notifyUUID);
    if (const auto& defaults = collaborators_.session->userDefaults())
        map.save(*defaults, std::string(ContentStatusMap::defaultsKey));
    pendingPostTokens_[asset] = notifyUUID;
    if (asset != ContentAssetID::package)
        dropPending(asset);
    if (!differences_.reportsAtOnce) {
        startAutoLockTimer();
        return;
    }
    if (isFrozen()) {
        // Kept, and reported by the first check that finds the computer unlocked.
        reporter()(SystemEventType::info,
            "Not posting " + std::string(rawValue(asset)) + " of " + notifyUUID
                + " to server because device is frozen.");
        return;
    }
    if (collaborators_.networkManager)
        postContentStatus(asset, notifyUUID);
}

} // namespace vitrane::app
