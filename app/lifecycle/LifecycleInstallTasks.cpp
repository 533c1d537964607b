// The task bodies of registration and of the recovery's display: the store's hours, the
// installation of the downloaded package in place of the live one, the bootstrap record, the
// price fetch and the hand-over between the first display and the arrival of the prices.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "app/document/Document.h"
#include "app/errors/QVAError.h"
#include "app/folders/AppFolder.h"
#include "app/folders/FolderSwap.h"
#include "app/lifecycle/AlertPresenter.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/localization/LocalizationManager.h"
#include "app/ports/LifecyclePorts.h"
#include "app/registration/RegistrationManager.h"
#include "app/session/Session.h"
#include "app/store/StoreManager.h"
#include "app/updates/PricingManager.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/assets/ImageService.h"
#include "content/package/Package.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::TaskCompletion;
using foundation::TaskOutcome;
using foundation::logging::Log;

namespace {

void sendInstallEvent(ui::SystemEventType type, std::string message)
{
    ui::SystemEventManager::shared()->send(type, std::move(message));
}

// The bootstrap record keeps products in the package's product form.
vitrane::core::Product packageProduct(const essentials::Product& product)
{
    vitrane::core::Product converted;
    converted.name = product.name;
    converted.manufacturerPartNumber = product.partNumber;
    converted.customClassCode = product.customClassCode.value_or("");
    converted.customSubClassCode = product.customSubClassCode.value_or("");
    converted.customPPNCode = product.customItemParameterCode.value_or("");
    return converted;
}

std::vector<vitrane::core::Product> packageProducts(const std::vector<essentials::Product>& products)
{
    std::vector<vitrane::core::Product> converted;
    converted.reserve(products.size());
    for (const auto& product : products)
        converted.push_back(packageProduct(product));
    return converted;
}

} // namespace

void Lifecycle::fetchStoreHoursTask(TaskCompletion completion)
{
    Log::debug("starting task: fetchStoreHoursTask");
    std::optional<vitrane::core::Store> store;
    if (managers_.session)
        store = managers_.session->selectedStore.get();
    if (!store) {
        completion(TaskOutcome::failure(QVAError(QVAError::Kind::storeNotSelected)));
        return;
    }
    // The assembly's factory: the given one, else one over this lifecycle's request manager.
    const auto manager = managers_.makeStoreManager ? managers_.makeStoreManager() : nullptr;
    if (!manager) {
        completion(TaskOutcome::failure(QVAError(QVAError::Kind::storeNotSelected)));
        return;
    }
    manager->fetchStoreHours(*store,
        [weak = weak_from_this(), completion = std::move(completion)](const StoreHoursUpdateResult& result) {
            if (auto self = weak.lock())
                self->handleStoreHoursResult(result, completion);
        });
}

void Lifecycle::handleStoreHoursResult(const StoreHoursUpdateResult& result, const TaskCompletion& completion)
{
    if (result.isFailure()) {
        sendInstallEvent(ui::SystemEventType::error, "Store hours fetch failed");
        Log::error(std::string("fetchStoreHoursTask()") + " failed, aborting sequence.");
        cancelAllSequences();
        return;
    }
    if (managers_.session)
        managers_.session->selectedStoreHours = result.value();
    completion(TaskOutcome::success());
}

void Lifecycle::installBundlesTask(TaskCompletion completion)
{
    sendInstallEvent(ui::SystemEventType::info, "starting task: installBundlesTask");
    installBundles([completion = std::move(completion)](TaskOutcome outcome) { completion(std::move(outcome)); });
}

void Lifecycle::installBundles(InstallCompletion completion)
{
    checkMainThread();
    mode_.installationStarted();
    const auto archive
        = managers_.registrationManager ? managers_.registrationManager->cachedPackageFileURL() : std::nullopt;
    if (!archive) {
        completion(TaskOutcome::failure(QVAError(QVAError::Kind::unknown)));
        return;
    }
    vitrane::core::ImageService::shared()->setAllowDownloadingProjectAssets(false);
    sendInstallEvent(ui::SystemEventType::info, "Installing package: " + archive->string());

    auto weak = weak_from_this();
    auto finish = [completion = std::move(completion)](TaskOutcome outcome) {
        // Some failures are found on the calling thread; the completion always runs on the main queue.
        platform::DispatchQueue::main().async([completion, outcome = std::move(outcome)] { completion(outcome); });
    };
    auto downloadFailed = [weak](const foundation::AnyError& error) {
        if (auto self = weak.lock())
            self->managers_.alertPresenter->present(
                startupalerts::downloadFailed(*self->managers_.localizationManager, error.description()));
    };
    managers_.registrationManager->installPackage([weak, finish, downloadFailed](TaskOutcome installed) {
        platform::DispatchQueue::main().async([weak, finish, downloadFailed, installed = std::move(installed)] {
            auto self = weak.lock();
            if (!self)
                return finish(TaskOutcome::failure(QVAError(QVAError::Kind::unknown)));
            if (installed.isFailure()) {
                downloadFailed(*installed.error());
                return finish(installed);
            }

            // The live folder is kept until the new one is in place: a failed swap keeps the
            // device's package, secret and configuration.
            if (const auto moved = swapStagedPackageIn(self->managers_.folder(AppFolder::packages),
                    self->managers_.folder(AppFolder::packagesStaging), self->managers_.moveItem)) {
                const foundation::AnyError error(std::system_error(moved, "moving the staged package into place"));
                sendInstallEvent(ui::SystemEventType::error, "Installing package error: " + error.description());
                downloadFailed(error);
                return finish(TaskOutcome::failure(error));
            }

            self->mode_.packageFlipEnded();
            self->saveBootstrappedSelection();
            self->managers_.videoManager->installVideos();
            self->loadInstalledPackageDocument([weak, finish, downloadFailed](auto opened) {
                auto self = weak.lock();
                if (!self)
                    return finish(TaskOutcome::failure(QVAError(QVAError::Kind::unknown)));
                if (opened.isFailure()) {
                    downloadFailed(opened.error());
                    return finish(TaskOutcome::failure(opened.error()));
                }
                auto document = opened.value();
                self->installedDocument_ = document;
                document->configure(*self, false);

                auto pricingFailed = [weak, finish, document](const foundation::AnyError& error) {
                    sendInstallEvent(ui::SystemEventType::error, "Pricing failed");
                    if (auto self = weak.lock())
                        self->managers_.alertPresenter->present(
                            startupalerts::pricesFailed(*self->managers_.localizationManager, error.description()));
                    std::error_code ignored;
                    std::filesystem::remove_all(document->fileURL(), ignored);
                    finish(TaskOutcome::failure(error));
                };
                PricingManager pricing(PricingManager::Collaborators{
                    .isBuilderPreviewMode = [weak] {
                        auto self = weak.lock();
                        return self && self->mode_.isBuilderPreviewMode();
                    },
                    .networkManager = self->managers_.networkManager,
                    .userDefaults = self->managers_.session->userDefaults(),
                    .packagesFolder = self->managers_.folder(AppFolder::packages),
                    .writeFile = {},
                });
                // A package preview on the device never shows saved prices.
                if (self->managers_.session->userDefaults()->boolForKey(
                        std::string(PricingManager::isPreviewingPackageKey))) {
                    if (auto failure = pricing.deletePricingFiles())
                        return pricingFailed(*failure);
                }
                pricing.fetchPricingData(document->package(), [finish, pricingFailed](PricingManager::Outcome outcome) {
                    platform::DispatchQueue::main().async([finish, pricingFailed, outcome = std::move(outcome)] {
                        if (outcome.isFailure())
                            return pricingFailed(outcome.error());
                        finish(TaskOutcome::success());
                    });
                });
            });
        });
    });
}

void Lifecycle::loadInstalledPackageDocument(DocumentCompletion completion)
{
    checkMainThread();
    using Opened = foundation::Result<std::shared_ptr<Document>, foundation::AnyError>;
    const bool uiTest
        = managers_.session && managers_.session->userDefaults()->boolForKey(std::string(Document::uiTestArgument));
    const auto packageURL = uiTest ? managers_.testPackageURL() : managers_.installedPackageURL();
    if (!packageURL) {
        completion(Opened::failure(QVAError(QVAError::Kind::unknown)));
        return;
    }
    Document::open(*managers_.packageArchiveReader, *packageURL, managers_.documentCollaborators)
        .onCompleteOnMain([completion = std::move(completion)](const std::shared_ptr<Document>& document) {
            if (!document)
                return completion(Opened::failure(QVAError(QVAError::Kind::unknown)));
            completion(Opened::success(document));
        });
}

void Lifecycle::saveBootstrappedSelection()
{
    managers_.contentController->resetUserEventsSession();
    if (!managers_.session)
        return;
    auto& session = *managers_.session;
    session.setBootstrappedTimezone(session.timezone);
    session.setSavedPlanogramID(session.selectedPlanogramID);
    session.userDefaults()->removeObject(std::string(Session::Keys::bootstrappedVitraneBundlePosition));
    session.setBootstrappedStore(session.selectedStore.get());
    const auto& productSet = session.selectedProductSet.get();
    if (productSet) {
        session.setBootstrappedLindrelApps(productSet->lindrelApps);
        session.setBootstrappedHeroProducts(std::vector<vitrane::core::Product>{packageProduct(productSet->heroProduct)});
        session.setBootstrappedAccessoryProducts(packageProducts(productSet->otherProducts));
    } else {
        session.setBootstrappedLindrelApps(std::nullopt);
        session.userDefaults()->removeObject(std::string(Session::Keys::bootstrappedHeroProducts));
        session.setBootstrappedAccessoryProducts(std::nullopt);
    }
}

void Lifecycle::beginObservingForPricesTask(TaskCompletion completion)
{
    sendInstallEvent(ui::SystemEventType::info, "starting task: beginObservingForPricesTask");
    auto& center = platform::NotificationCenter::defaultCenter();
    if (waitForPricesObserverToken_)
        center.removeObserver(waitForPricesObserverToken_);
    waitForPricesGroup_.emplace();
    waitForPricesGroup_->enter();
    // The group this observer leaves: a later "beginObservingForPrices" makes a new one.
    waitForPricesObserverToken_ = center.addObserver(std::string(vitrane::core::Package::contentRefreshedNotification),
        {}, platform::DispatchQueue::main(), [weak = weak_from_this()](const platform::Notification&) {
            sendInstallEvent(
                ui::SystemEventType::info, "Received contentRefreshed notification that prices have been applied");
            auto self = weak.lock();
            if (!self)
                return;
            if (self->waitForPricesGroup_)
                self->waitForPricesGroup_->leave();
            if (self->waitForPricesObserverToken_) {
                platform::NotificationCenter::defaultCenter().removeObserver(self->waitForPricesObserverToken_);
                self->waitForPricesObserverToken_ = {};
            }
        });
    completion(TaskOutcome::success());
}

void Lifecycle::waitForPricesTask(TaskCompletion completion)
{
    sendInstallEvent(ui::SystemEventType::info, "starting task: waitForPricesTask");
    if (waitForPricesGroup_) {
        waitForPricesGroup_->notify(
            platform::DispatchQueue::main(), [weak = weak_from_this(), completion = std::move(completion)] {
                auto self = weak.lock();
                if (!self)
                    return;
                if (self->waitForPricesObserverToken_)
                    platform::NotificationCenter::defaultCenter().removeObserver(self->waitForPricesObserverToken_);
                self->waitForPricesObserverToken_ = {};
                self->waitForPricesGroup_.reset();
                sendInstallEvent(ui::SystemEventType::info, "Continuing now that prices have been applied");
                completion(TaskOutcome::success());
            });
    }
    sendInstallEvent(ui::SystemEventType::info, "Waiting for prices to be applied");
}

void Lifecycle::displayViewTask(TaskCompletion completion)
{
    sendInstallEvent(ui::SystemEventType::info, "starting task: displayViewTask");
    platform::DispatchQueue::main().async([weak = weak_from_this(), completion = std::move(completion)] {
        if (auto self = weak.lock())
            self->displayView([completion] { completion(TaskOutcome::success()); });
    });
}

void Lifecycle::postInstallTask(TaskCompletion completion)
{
    sendInstallEvent(ui::SystemEventType::info, "starting task: postInstallTask");
    if (auto* idle = managers_.storeStatusManager->idleDeviceManager()) {
        const auto uptime = platform::Clock::current().uptime();
        idle->setLastUserInteraction(std::chrono::duration<double>(uptime).count());
        idle->validateIdleTime();
    }
    completion(TaskOutcome::success());
}

} // namespace vitrane::app
