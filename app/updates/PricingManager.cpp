#include "app/updates/PricingManager.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>

#include "app/errors/QVAError.h"
#include "app/folders/AppFolder.h"
#include "app/ports/AnalyticsEvents.h"
#include "app/ports/DeviceMode.h"
#include "app/ports/LifecycleContext.h"
#include "app/server/DeviceEndpoints.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/backend/QVXHeader.h"
#include "content/model/QuelmProject.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "content/support/ActivityProgress.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/support/AtomicFile.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::AnyError;
using foundation::logging::Log;
using foundation::network::RequestResult;
using foundation::network::TolvarNetworkError;
using vitrane::core::Package;
using vitrane::core::QVXContentRequest;
using vitrane::core::QVXContentResponse;

namespace {

constexpr std::string_view fetchPricingAnalyticsError = "fetch pricing error";
// The new text waits here until the files are rotated.
constexpr std::string_view pendingFileName = "pricing.json.pending";

void sendPricingEvent(vitrane::ui::SystemEventType type, std::string message)
{
    vitrane::ui::SystemEventManager::shared()->send(type, std::move(message));
}

std::string joinedPartNumbers(const std::vector<std::string>& texts)
{
    std::string text;
    for (const auto& item : texts) {
        if (!text.empty())
            text += ", ";
        text += item;
    }
    return text;
}

AnyError pricingFileError(std::error_code code, const fs::path& path)
{
    return AnyError(fs::filesystem_error(code.message(), path, code));
}

// Removes the file or link at the path when there is one.
PricingManager::Failure removePricingFileIfPresent(const fs::path& path)
{
    std::error_code code;
    if (!fs::exists(fs::symlink_status(path, code)))
        return std::nullopt;
    if (!fs::remove(path, code) && code)
        return pricingFileError(code, path);
    return std::nullopt;
}

std::optional<std::string> readPricingFile(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream text;
    text << stream.rdbuf();
    if (stream.bad())
        return std::nullopt;
    return std::move(text).str();
}

std::string pricingTransactionID(const TolvarNetworkError& error)
{
    if (error.response() && error.response()->request()) {
        if (auto value = error.response()->request()->value(vitrane::core::QVXHeader::transactionID))
            return *value;
    }
    return {};
}

// The accessory check of an answer: a warning for each element whose accessories differ, as
// sets, from the ones asked for.
void warnAboutAccessoryMismatches(const PricingData& data)
{
    const auto& asked = data.request.accessories;
    if (asked.empty())
        return;
    const std::set<std::string> askedSet(asked.begin(), asked.end());
    auto askedSorted = asked;
    std::sort(askedSorted.begin(), askedSorted.end());
    for (const auto& element : data.response) {
        std::set<std::string> answered;
        for (const auto& accessory : element.accessories)
            answered.insert(accessory.identifier);
        if (answered == askedSet)
            continue;
        Log::warning("Accessories mismatch! Request: [" + joinedPartNumbers(askedSorted) + "] Response: ["
            + joinedPartNumbers(std::vector<std::string>(answered.begin(), answered.end()))
            + "] locale: " + element.locale);
    }
}

} // namespace

PricingManager::PricingManager(
    std::shared_ptr<LifecycleContext> lifecycle, std::shared_ptr<platform::UserDefaults> userDefaults)
    : lifecycle_(std::move(lifecycle))
{
    collaborators_.isBuilderPreviewMode
        = [lifecycle = lifecycle_.get()] { return lifecycle->mode().isBuilderPreviewMode(); };
    collaborators_.networkManager = lifecycle_->networkManager();
    collaborators_.userDefaults = std::move(userDefaults);
    collaborators_.packagesFolder = vitraneURL(AppFolder::packages, false);
}

PricingManager::PricingManager(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
{
}

PricingManager::~PricingManager() = default;

fs::path PricingManager::pricingFile() const
{
    return collaborators_.packagesFolder / pricingFileName;
}

fs::path PricingManager::backupFile() const
{
    return collaborators_.packagesFolder / backupFileName;
}

bool PricingManager::isPreviewingPackage() const
{
    return collaborators_.userDefaults && collaborators_.userDefaults->boolForKey(std::string(isPreviewingPackageKey));
}

void PricingManager::loadPricingData(const std::shared_ptr<Package>& package, Completion completion)
{
    if (collaborators_.isBuilderPreviewMode && collaborators_.isBuilderPreviewMode()) {
        fetchPricingData(package, std::move(completion));
        return;
    }
    const auto text = readPricingFile(pricingFile());
    if (!text) {
        fetchPricingData(package, std::move(completion));
        return;
    }
    auto data = PricingData::fromFileText(*text);
    if (data.isFailure() || package->identifier().uuidString() != data.value().request.packageId) {
        fetchPricingData(package, std::move(completion));
        return;
    }
    apply(data.value(), package, false, std::move(completion));
}

void PricingManager::fetchPricingData(const std::shared_ptr<Package>& package, Completion completion)
{
    const auto& project = package->settings()->quelmProject();
    if (!project || *project == *vitrane::core::QuelmProject::empty()) {
        sendPricingEvent(vitrane::ui::SystemEventType::error, "Could not find Quelm project for the package");
        completion(Outcome::failure(AnyError(QVAError(QVAError::Kind::unknown))));
        return;
    }
    const bool isBuilderPreview = collaborators_.isBuilderPreviewMode && collaborators_.isBuilderPreviewMode();
    const bool isPreviewing = isPreviewingPackage();
    auto request = package->contentRequest(isBuilderPreview || isPreviewing);
    if (!isBuilderPreview && !isPreviewing && request.filterKeys.empty())
        Log::warning("Passing empty filterKeys to server");

    const auto packageID = package->identifier().uuidString();
    auto endpoint = endpoints::registerPrice(request, package->store().storeNumber);
    if (!endpoint || !collaborators_.networkManager) {
        sendPricingEvent(vitrane::ui::SystemEventType::error, "Can not fetch pricing for package " + packageID);
        completion(Outcome::failure(AnyError(QVAError(QVAError::Kind::unknown))));
        return;
    }

    // The answer outlives this manager: a copy of it handles the answer.
    auto self = std::make_shared<PricingManager>(*this);
    auto fail = [packageID, completion](const AnyError& error) {
        sendPricingEvent(vitrane::ui::SystemEventType::error,
            "Fetch pricing for package " + packageID + " error: " + error.description());
        logAppErrorEvent(std::string(fetchPricingAnalyticsError));
        platform::DispatchQueue::main().async([completion, error] { completion(Outcome::failure(error)); });
    };
    collaborators_.networkManager->request(*endpoint, vitrane::core::networkResponseHandlerQueue(), true, nullptr,
        [self, package, packageID, request, completion, fail](RequestResult result) {
            if (result.isFailure()) {
                const auto& error = result.error();
                if (error.kind() != TolvarNetworkError::Kind::statusCode) {
                    sendPricingEvent(vitrane::ui::SystemEventType::error,
                        "Fetch pricing for package " + packageID + " failed: TXN ID: " + pricingTransactionID(error));
                    logAppErrorEvent(std::string(fetchPricingAnalyticsError));
                }
                fail(AnyError(error));
                return;
            }
            const auto& body = result.value().data();
            auto decoded = foundation::coding::decode<std::vector<QVXContentResponse>>(
                std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
            if (decoded.isFailure()) {
                fail(AnyError(decoded.error()));
                return;
            }
            PricingData data{request, std::move(decoded.value())};
            if (auto failure = self->save(data)) {
                fail(*failure);
                return;
            }
            self->apply(data, package, true, completion);
        });
}

foundation::Future<PricingManager::Outcome> PricingManager::fetchPricingData(const std::shared_ptr<Package>& package)
{
    foundation::Promise<Outcome> promise;
    fetchPricingData(package, [promise](Outcome outcome) { promise.complete(std::move(outcome)); });
    return promise.future();
}

void PricingManager::apply(
    const PricingData& pricingData, const std::shared_ptr<Package>& package, bool isFreshContent, Completion completion)
{
    const auto contentIdentifier = package->effectiveIdentifier().uuidString();
    if (contentIdentifier != pricingData.request.packageId) {
        Log::warning(
            "Can not apply pricing data from " + pricingData.request.packageId + " to package " + contentIdentifier);
        completion(Outcome::failure(AnyError(QVAError(QVAError::Kind::unknown))));
        return;
    }
    warnAboutAccessoryMismatches(pricingData);
    package->applyContentResponses(pricingData.response, pricingData.request, isFreshContent,
        vitrane::core::ActivityProgress::make(), [completion = std::move(completion)] {
            sendPricingEvent(vitrane::ui::SystemEventType::info, "Pricing content data has been applied");
            completion(Outcome::success(Done{}));
        });
}

PricingManager::Failure PricingManager::save(const PricingData& pricingData)
{
    auto text = pricingData.fileText();
    if (text.isFailure())
        return AnyError(text.error());
    // The new text is on disk before anything is moved, so a failed write loses no prices.
    const auto pending = collaborators_.packagesFolder / pendingFileName;
    std::error_code code;
    fs::create_directories(collaborators_.packagesFolder, code);
    const auto& write = collaborators_.writeFile ? collaborators_.writeFile
                                                 : FileWriter([](const fs::path& path, std::string_view contents) {
                                                       return platform::writeFileAtomically(path, contents);
                                                   });
    if (const auto written = write(pending, text.value())) {
        (void)removePricingFileIfPresent(pending);
        return pricingFileError(written, pending);
    }
    // The old prices are copied to the backup while "pricing.json" stays in place until one rename
    // replaces it, so a kill at any moment leaves prices on disk. A failed backup does not stop the save.
    if (fs::exists(fs::symlink_status(pricingFile(), code))) {
        const auto staged = fs::path(backupFile().string() + ".pending");
        fs::copy_file(pricingFile(), staged, fs::copy_options::overwrite_existing, code);
        if (!code)
            fs::rename(staged, backupFile(), code);
        if (code)
            (void)removePricingFileIfPresent(staged);
    }
    fs::rename(pending, pricingFile(), code);
    if (code) {
        (void)removePricingFileIfPresent(pending);
        return pricingFileError(code, pricingFile());
    }
    sendPricingEvent(
        vitrane::ui::SystemEventType::info, "Pricing data for " + pricingData.request.packageId + " saved to disk");
    return std::nullopt;
}

PricingManager::Failure PricingManager::backupPricingData()
{
    std::error_code code;
    if (!fs::exists(fs::symlink_status(pricingFile(), code)))
        return std::nullopt;
    if (auto failure = removePricingFileIfPresent(backupFile()))
        return failure;
    fs::rename(pricingFile(), backupFile(), code);
    if (code)
        return pricingFileError(code, pricingFile());
    return std::nullopt;
}

PricingManager::Failure PricingManager::deletePricingFiles()
{
    if (!isPreviewingPackage())
        return std::nullopt;
    sendPricingEvent(
        vitrane::ui::SystemEventType::info, "Deleting existing Pricing files before Preview on Device starts");
    if (auto failure = removePricingFileIfPresent(pricingFile()))
        return failure;
    return removePricingFileIfPresent(backupFile());
}

} // namespace vitrane::app
