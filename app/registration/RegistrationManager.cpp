#include "app/registration/RegistrationManager.h"

#include <cstdio>
#include <system_error>
#include <thread>

#include "app/configuration/Configuration.h"
#include "app/errors/QVAError.h"
#include "app/errors/ServerErrorResponse.h"
#include "app/folders/ArchiveExtraction.h"
#include "app/folders/PackageFolderRecovery.h"
#include "app/ports/AnalyticsEvents.h"
#include "app/server/DeviceEndpoints.h"
#include "app/server/VastelCDNManager.h"
#include "app/session/ContentStatusMap.h"
#include "app/session/Session.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/backend/QVXHeader.h"
#include "content/package/LocalPersistentPackageData.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "content/sealing/EncryptionKey.h"
#include "content/support/AppVersionInfo.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/Log.h"
#include "foundation/network/OSLogger.h"
#include "foundation/network/URL.h"
#include "foundation/sequencing/TaskSequencer.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/folders/StandardFolders.h"
#include "platform/location/Location.h"
#include "platform/progress/Progress.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::AnyError;
using foundation::TaskOutcome;
using foundation::logging::Log;
using foundation::network::RequestResult;
using foundation::network::TolvarNetworkError;

namespace {

constexpr std::string_view isPreviewingPackageKey = "isPreviewingPackage";
constexpr std::string_view qvpkgExtension = ".qvpkg";

void sendEvent(ui::SystemEventType type, std::string message)
{
    ui::SystemEventManager::shared()->send(type, std::move(message));
}
void sendError(std::string message)
{
    sendEvent(ui::SystemEventType::error, std::move(message));
}

// The numbers of a log line are formatted alone; the texts around them are never a format.
std::string formatted(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string quoted(const std::optional<std::string>& value)
{
    return value ? "\"" + *value + "\"" : std::string("nil");
}
std::string quoted(const std::string& value)
{
    return "\"" + value + "\"";
}
// A download address as logs show it: signed addresses carry their signature in the query.
std::string quotedAddress(const std::string& address)
{
    return quoted(foundation::network::redactedURLText(address));
}
std::string keyPresence(const std::optional<std::string>& key)
{
    return key ? "<redacted>" : "nil";
}

std::string_view bodyText(const std::vector<std::uint8_t>& body)
{
    return {reinterpret_cast<const char*>(body.data()), body.size()};
}

// Whether anything, a dangling link included, is at the path; not finding it is no error.
bool isPresent(const fs::path& path, std::error_code& error)
{
    const auto status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found) {
        error.clear();
        return false;
    }
    return !error;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The content network's session for package archives, with the limits of their unpacking: an
// archive that announces more than an unpacking may write (ArchiveLimits::maxTotalBytes, or the
// configuration's own smaller maximum), or more than the download folder's file system has free
// less the margin an unpacking leaves (freeSpaceMargin), is refused before a byte is written.
foundation::network::SessionConfiguration packageDownloadConfiguration(
    foundation::network::SessionConfiguration configuration)
{
    const auto packageLimit = static_cast<std::int64_t>(ArchiveLimits{}.maxTotalBytes);
    if (configuration.maximumDownloadSize <= 0 || configuration.maximumDownloadSize > packageLimit)
        configuration.maximumDownloadSize = packageLimit;
    if (!configuration.downloadFreeSpaceMargin)
        configuration.downloadFreeSpaceMargin = freeSpaceMargin;
    return configuration;
}

std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

} // namespace

// ---- records

const foundation::coding::RecordCoding<RegistrationManager::RegisterRequest>&
RegistrationManager::RegisterRequest::coding()
{
    using namespace foundation::coding;
    using R = RegisterRequest;
    static const RecordCoding<R> table(required("storeNumber", &R::storeNumber),
        required("deviceSerialNumber", &R::deviceSerialNumber), required("deviceOsVersion", &R::deviceOsVersion),
        required("devicePartNumber", &R::devicePartNumber), required("lindrel", &R::lindrel),
        optional("pushToken", &R::pushToken), optional("latitude", &R::latitude), optional("longitude", &R::longitude),
        optional("deviceLocale", &R::deviceLocale), optional("deviceType", &R::deviceType),
        optional("appVersion", &R::appVersion), optional("deviceZudAddress", &R::deviceZudAddress),
        optional("deviceIpAddress", &R::deviceIpAddress), optional("planoID", &R::planoID),
        optional("dockID", &R::dockID), optional("productModelIdentifier", &R::productModelIdentifier),
        optional("preview", &R::preview), optional("packageID", &R::packageID),
        optional("previewArchiveId", &R::previewArchiveId));
    return table;
}

const foundation::coding::RecordCoding<RegistrationManager::RegisterResponse>&
RegistrationManager::RegisterResponse::coding()
{
    using namespace foundation::coding;
    using R = RegisterResponse;
    static const RecordCoding<R> table(required("vastelCDNPackageURL", &R::vastelCDNPackageURL),
        required("vastelCDNPackageMD5", &R::vastelCDNPackageMD5), required("packageId", &R::packageId),
        optional("internalPackageProperties", &R::internalPackageProperties),
        required("targetDeviceCode", &R::targetDeviceCode), optional("customClassCode", &R::customClassCode),
        optional("customSubClassCode", &R::customSubClassCode),
        optional("customItemParameterCode", &R::customItemParameterCode), optional("zmmDeviceType", &R::zmmDeviceType),
        optional("encryptionKey", &R::encryptionKey));
    return table;
}

std::optional<std::string> RegistrationManager::RegisterResponse::resolvedZmmDeviceType() const
{
    if (zmmDeviceType)
        return zmmDeviceType;
    const auto local = vitrane::core::Package::localData(internalPackageProperties.value_or("{}"));
    if (!local || !local->settings)
        return std::nullopt;
    const auto loop = local->settings->attractLoop(targetDeviceCode);
    if (!loop || loop->kind != vitrane::core::AttractLoop::Kind::deviceType)
        return std::nullopt;
    return loop->value;
}

std::string RegistrationManager::RegisterResponse::description() const
{
    return "RegisterResponse(vastelCDNPackageURL: " + quotedAddress(vastelCDNPackageURL) + ", vastelCDNPackageMD5: "
        + quoted(vastelCDNPackageMD5) + ", packageId: " + quoted(packageId) + ", internalPackageProperties: "
        + quoted(internalPackageProperties) + ", targetDeviceCode: " + quoted(targetDeviceCode)
        + ", customClassCode: " + quoted(customClassCode) + ", customSubClassCode: " + quoted(customSubClassCode)
        + ", customItemParameterCode: " + quoted(customItemParameterCode) + ", zmmDeviceType: " + quoted(zmmDeviceType)
        + ", encryptionKey: " + keyPresence(encryptionKey) + ")";
}

const foundation::coding::RecordCoding<RegistrationManager::UpdatePackageResponse>&
RegistrationManager::UpdatePackageResponse::coding()
{
    using namespace foundation::coding;
    using R = UpdatePackageResponse;
    static const RecordCoding<R> table(required("packageId", &R::packageId),
        required("vastelCDNPackageURL", &R::vastelCDNPackageURL),
        required("vastelCDNPackageMD5", &R::vastelCDNPackageMD5),
        optional("internalPackageProperties", &R::internalPackageProperties),
        optional("zmmDeviceType", &R::zmmDeviceType), optional("encryptionKey", &R::encryptionKey));
    return table;
}

std::string RegistrationManager::UpdatePackageResponse::description() const
{
    return "UpdatePackageResponse(packageId: " + quoted(packageId) + ", vastelCDNPackageURL: "
        + quotedAddress(vastelCDNPackageURL) + ", vastelCDNPackageMD5: " + quoted(vastelCDNPackageMD5)
        + ", internalPackageProperties: " + quoted(internalPackageProperties)
        + ", zmmDeviceType: " + quoted(zmmDeviceType) + ", encryptionKey: " + keyPresence(encryptionKey) + ")";
}

// ---- the manager

RegistrationManager::RegistrationManager(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
{
}

RegistrationManager::~RegistrationManager() = default;

std::optional<fs::path> RegistrationManager::cachedPackageFileURL() const
{
    const std::lock_guard lock(mutex_);
    return cachedPackageFileURL_;
}

fs::path RegistrationManager::folder(AppFolder kind) const
{
    return collaborators_.folder ? collaborators_.folder(kind) : vitraneURL(kind, false);
}

fs::path RegistrationManager::downloadFolder() const
{
    if (!collaborators_.downloadFolder.empty())
        return collaborators_.downloadFolder;
    return platform::cachesFolder() / "packages";
}

std::optional<std::string> RegistrationManager::archiveFileName(std::string_view address)
{
    const auto url = foundation::network::URL::fromString(address);
    if (!url)
        return std::nullopt;
    std::string_view text = url->absoluteString();
    const auto scheme = text.find("://");
    if (scheme == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(scheme + 3);
    const auto pathStart = text.find('/');
    if (pathStart == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(pathStart);
    text = text.substr(0, text.find_first_of("?#"));
    const auto name = percentDecoded(text.substr(text.rfind('/') + 1));
    // Only a plain name stays inside the download folder.
    if (!name || name->empty() || *name == "." || *name == ".."
        || name->find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return std::nullopt;
    return name;
}

// ---- registration

void RegistrationManager::registerDevice(
    bool asDevicePreview, std::optional<std::string> previewArchiveID, RegisterCompletion completion)
{
    auto& session = *collaborators_.session;
    const auto productSet = session.selectedProductSet.get();
    if (!productSet)
        return completion(RegisterResult::failure(QVAError(QVAError::Kind::productSetNotSelected)));
    const auto store = session.selectedStore.get();
    if (!store)
        return completion(RegisterResult::failure(QVAError(QVAError::Kind::storeNotSelected)));
    const auto& facts = collaborators_.deviceFacts;
    const auto serialNumber = facts.serialNumber ? facts.serialNumber() : std::nullopt;
    if (!serialNumber)
        return completion(RegisterResult::failure(QVAError(QVAError::Kind::serialNumberMissing)));
    const auto productType = facts.productType ? facts.productType() : std::nullopt;
    if (!productType)
        return completion(RegisterResult::failure(QVAError(QVAError::Kind::productModelIdentifierMissing)));

    RegisterRequest request;
    request.storeNumber = store->storeNumber;
    request.deviceSerialNumber = *serialNumber;
    request.deviceOsVersion = facts.systemVersion ? facts.systemVersion() : std::string();
    request.devicePartNumber = productSet->heroProduct.partNumber;
    request.lindrel = productSet->isLindrel;
    request.pushToken = session.pushNotificationDeviceToken;
    if (const auto location = collaborators_.currentLocation ? collaborators_.currentLocation() : std::nullopt) {
        request.latitude = endpoints::coordinateText(location->latitude);
        request.longitude = endpoints::coordinateText(location->longitude);
    }
    request.deviceLocale = store->defaultLocale;
    request.deviceType = facts.deviceType ? facts.deviceType() : std::nullopt;
    request.appVersion = collaborators_.appVersion.value_or(vitrane::core::AppVersionInfo::current().appVersion);
    request.deviceZudAddress = facts.zudAddress ? facts.zudAddress() : std::nullopt;
    request.deviceIpAddress = facts.primaryIPV4Address ? facts.primaryIPV4Address() : std::nullopt;
    request.planoID = session.selectedPlanogramID;
    request.productModelIdentifier = productType;
    request.preview = asDevicePreview;
    if (asDevicePreview) {
        if (const auto& set = session.selectedProductSet.get())
            request.packageID = set->packageID;
    }
    request.previewArchiveId = std::move(previewArchiveID);

    if (asDevicePreview) {
        const auto environment = collaborators_.configuration
            ? std::string(foundation::rawValue(collaborators_.configuration->currentEnvironment()))
            : std::string();
        Log::info(*Log::logManager(), Log::name(), true,
            "Registering on device preview env=" + environment + " packageID=" + request.packageID.value_or("nil"));
    }
    session.userDefaults()->set(std::string(isPreviewingPackageKey), platform::DefaultsValue(asDevicePreview));

    auto body = foundation::coding::encode(request);
    if (body.isFailure())
        return completion(RegisterResult::failure(body.error()));
    const auto& text = body.value();
    auto endpoint = endpoints::deviceRegister(std::vector<std::uint8_t>(text.begin(), text.end()));
    collaborators_.requestManager->request(endpoint, platform::DispatchQueue::main(), true, nullptr,
        [weak = weak_from_this(), completion = std::move(completion)](RequestResult result) {
            // The request's closure may be let go on another thread: it holds the manager weakly.
            if (const auto self = weak.lock())
                return self->handleRegisterResult(std::move(result), completion);
            completion(RegisterResult::failure(QVAError(QVAError::Kind::unknown)));
        });
}

void RegistrationManager::handleRegisterResult(RequestResult result, const RegisterCompletion& completion)
{
    std::optional<AnyError> failure;
    auto failWith = [&](const AnyError& error) {
        const auto* network = error.as<TolvarNetworkError>();
        if (network && network->kind() == TolvarNetworkError::Kind::statusCode && network->response()) {
            const auto& response = *network->response();
            sendError("Register device failed with error code: " + std::to_string(response.statusCode()));
            logAppErrorEvent("device registration error");
            auto server = foundation::coding::decode<ServerErrorResponse>(bodyText(response.data()));
            if (server.isSuccess())
                return completion(RegisterResult::failure(QVAError::serverError(std::move(server.value()))));
            return completion(RegisterResult::failure(QVAError(QVAError::Kind::unknown)));
        }
        sendError("Registration error: " + error.description());
        logAppErrorEvent("device registration error");
        completion(RegisterResult::failure(error));
    };

    if (result.isFailure()) {
        const auto& error = result.error();
        std::string text = "Register device failed with TXN ID: ";
        if (error.response() && error.response()->request()) {
            if (auto transaction = error.response()->request()->value(vitrane::core::QVXHeader::transactionID))
                text += *transaction;
        }
        sendError(std::move(text));
        return failWith(AnyError(error));
    }
    const auto& response = result.value();
    if (response.statusCode() < 200 || response.statusCode() > 299)
        return failWith(AnyError(TolvarNetworkError::statusCode(response)));
    auto decoded = foundation::coding::decode<RegisterResponse>(bodyText(response.data()));
    if (decoded.isFailure())
        return failWith(AnyError(decoded.error()));
    Log::debug([&] { return "RegisterResponse = " + decoded.value().description(); });
    auto& session = *collaborators_.session;
    const auto& map = session.localContentStatusMap();
    map->setMap({});
    map->save(*session.userDefaults(), std::string(ContentStatusMap::defaultsKey));
    Log::debug("Reset local content status map ");
    completion(RegisterResult::success(std::move(decoded.value())));
}

// ---- download

std::shared_ptr<platform::Progress> RegistrationManager::downloadPackage(
    const std::string& from, const std::string& expectedHash, Completion completion)
{
    foundation::TaskSequencer sequencer;
    auto cdn = std::make_shared<VastelCDNManager>(packageDownloadConfiguration(collaborators_.cdnConfiguration),
        std::nullopt, std::make_shared<foundation::network::OSLogger>(),
        foundation::network::LogSettings::defaultSettings());
    {
        const std::lock_guard lock(mutex_);
        cachedPackageFileURL_.reset();
    }
    auto total = platform::Progress::make(2);

    auto refuse = [&](const AnyError& error) {
        logAppErrorEvent("package download error");
        sendError("Download Package Error: " + error.description());
        completion(TaskOutcome::failure(error));
        return total;
    };

    const auto folder = downloadFolder();
    std::error_code created;
    fs::create_directories(folder, created);
    if (created)
        return refuse(AnyError(created));
    const auto name = archiveFileName(from);
    if (!name)
        return refuse(AnyError(QVAError(QVAError::Kind::unknown)));
    const auto destination = folder / *name;

    auto download = sequencer.registerTask(std::nullopt, {},
        [cdn, from, destination, total](auto done) { cdn->download(from, destination, total, std::move(done)); });
    if (download.isFailure())
        return refuse(AnyError(download.error()));
    auto verification = sequencer.registerTask(
        std::nullopt, {std::cref(download.value())}, [destination, expectedHash, total](auto done) {
            VastelCDNManager::verifyTask(destination, expectedHash, total, done);
        });
    if (verification.isFailure())
        return refuse(AnyError(verification.error()));

    const std::string sequencerName = "package download";
    auto report = [total](const foundation::TaskExecutable& task, double duration, float) {
        Log::debug([&] {
            return "report: " + formatted("%.3f", duration) + " s "
                + formatted("%.0f", total->fractionCompleted() * 100)
                + "% taskExecutable: " + task.description().value_or("nil");
        });
    };
    auto cancelled
        = [sequencerName] { Log::info(*Log::logManager(), Log::name(), true, "Cancelled sequence " + sequencerName); };
    auto finished = [weak = weak_from_this(), sequencer, cdn, total, destination, sequencerName, completion](
                        const foundation::TaskSequencer::SequenceReport& report) {
        if (report.outcome.isFailure()) {
            const auto error = *report.outcome.error();
            const auto lastTask = report.lastTask ? report.lastTask->description().value_or("nil") : "nil";
            Log::error(*Log::logManager(), Log::name(), true,
                "Failed to complete sequence " + sequencerName + " failed: " + error.description()
                    + " lastTask: " + lastTask + " totalDuration " + formatted("%.3f", report.totalDuration) + " s");
            logAppErrorEvent("package download error");
            // A file the failed download left is no archive anybody will install.
            std::error_code ignored;
            fs::remove(destination, ignored);
            completion(TaskOutcome::failure(error));
            return;
        }
        Log::debug([&] {
            return "Completed sequence " + sequencerName + " totalDuration " + formatted("%.3f", report.totalDuration)
                + " s";
        });
        Log::debug(
            [&] { return "downloadProgress.fractionCompleted " + formatted("%.3f", total->fractionCompleted()); });
        if (const auto self = weak.lock()) {
            const std::lock_guard lock(self->mutex_);
            self->cachedPackageFileURL_ = destination;
        }
        completion(TaskOutcome::success());
    };
    if (auto refused = sequencer.execute(std::move(report), std::move(cancelled), std::move(finished)))
        return refuse(AnyError(*refused));
    return total;
}

// ---- installation

struct RegistrationManager::InstallJob {
    fs::path archive;
    fs::path staging;
    fs::path backup;
    // Held weakly: the session is made and let go on the main thread only.
    std::weak_ptr<Session> session;
    std::shared_ptr<const vitrane::core::PackageArchiveReader> reader;
    Completion completion;
    // Run when the installation has ended, so the next one may start; told whether the archive
    // was removed, so that the manager forgets it.
    std::function<void(bool archiveRemoved)> release;
    bool archiveRemoved = false;

    // Once the unpacking has taken the archive or refused it, nothing reads it again: on a full
    // disk its space is what the installation's next steps, or the next installation, need.
    void removeArchive()
    {
        std::error_code error;
        fs::remove(archive, error);
        if (error)
            Log::error("The package archive could not be removed: " + error.message());
        archiveRemoved = true;
    }

    // Called once. The completion and the release leave the job here, so whatever they hold is
    // let go on the main queue, whichever thread lets the job go last.
    void finish(TaskOutcome outcome)
    {
        platform::DispatchQueue::main().async([release = std::move(release), completion = std::move(completion),
                                                  outcome = std::move(outcome), removed = archiveRemoved] {
            release(removed);
            completion(outcome);
        });
    }
};

void RegistrationManager::installPackage(Completion completion)
{
    auto archive = cachedPackageFileURL();
    if (!archive) {
        sendError("Install packages could not get newly downloaded package zip file");
        return completion(TaskOutcome::failure(QVAError(QVAError::Kind::unknown)));
    }
    bool expected = false;
    if (!installing_.compare_exchange_strong(expected, true)) {
        const InstallationInProgressError refused;
        sendError("Install Package Error: " + refused.description());
        return completion(TaskOutcome::failure(refused));
    }
    auto release = [weak = weak_from_this(), archive = *archive](bool archiveRemoved = false) {
        const auto self = weak.lock();
        if (!self)
            return;
        if (archiveRemoved) {
            const std::lock_guard lock(self->mutex_);
            if (self->cachedPackageFileURL_ == archive)
                self->cachedPackageFileURL_.reset();
        }
        self->installing_.store(false);
    };

    const auto packages = folder(AppFolder::packages);
    const auto backup = folder(AppFolder::packagesBackup);
    const auto staging = folder(AppFolder::packagesStaging);
    std::error_code error;
    if (isPresent(backup, error))
        fs::remove_all(backup, error);
    if (!error)
        error = removeStaging(staging);
    // A brand-new device has no live packages folder yet: there is nothing to back up or carry
    // over, and the new package alone makes the staging folder.
    if (!error && isPresent(packages, error)) {
        if (!fs::is_directory(packages, error) && !error)
            error = std::make_error_code(std::errc::not_a_directory);
        if (!error) {
            fs::copy(packages, backup, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
            // A copy cut short (a full disk) is no backup, only taken space; the live folder is intact.
            if (error) {
                std::error_code ignored;
                fs::remove_all(backup, ignored);
            }
        }
    }
    if (error) {
        release();
        sendError("Install Package Error: " + error.message());
        return completion(TaskOutcome::failure(AnyError(error)));
    }
    auto& session = *collaborators_.session;
    const auto store = session.selectedStore.get();
    if (!store) {
        release();
        return completion(TaskOutcome::failure(QVAError(QVAError::Kind::storeNotSelected)));
    }
    session.setBootstrappedLocale(store->defaultLocale);

    auto job = std::make_shared<InstallJob>(InstallJob{std::move(*archive), staging, backup, collaborators_.session,
        collaborators_.packageArchiveReader, std::move(completion), std::move(release)});
    platform::DispatchQueue::global().async([job] { runInstallation(job); });
}

foundation::Result<fs::path, AnyError> RegistrationManager::unpackArchive(
    const fs::path& archive, const fs::path& staging)
{
    using Unpacked = foundation::Result<fs::path, AnyError>;
    const auto name = archive.stem().string();
    const auto refuse = [&](Unpacked refused) {
        // Nothing of a refused archive stays: a full disk must not stay full.
        if (auto removal = removeStaging(staging))
            Log::error("The staging folder could not be removed: " + removal.message());
        return refused;
    };
    // The archive may hold its package's own folder and nothing else: an entry beside it would
    // land in the next live packages folder, beside the device's secret and configuration.
    ArchiveLimits limits;
    limits.onlyFolder = name;
    if (name.empty() || name == "." || name == "..")
        return refuse(Unpacked::failure(std::string("the archive has no package name")));
    if (auto failed = extractArchive(archive, staging, limits)) {
        std::string reason = "the archive could not be unpacked";
        if (failed->kind == ArchiveExtractionError::Kind::foreignEntry)
            reason = "the archive holds an entry outside its package folder";
        else if (failed->kind == ArchiveExtractionError::Kind::noSpace)
            reason = "the archive does not fit into the free disk space";
        return refuse(
            Unpacked::failure(reason + (failed->entry.empty() ? std::string() : " (entry \"" + failed->entry + "\")")));
    }
    const auto unpacked = staging / name;
    const auto packageFolder = staging / (name + std::string(qvpkgExtension));
    std::error_code renamed;
    const auto unpackedStatus = fs::symlink_status(unpacked, renamed);
    if (name.empty() || !fs::is_directory(unpackedStatus))
        renamed = std::make_error_code(std::errc::no_such_file_or_directory);
    if (!renamed)
        fs::rename(unpacked, packageFolder, renamed);
    if (renamed)
        return refuse(Unpacked::failure(renamed));
    return Unpacked::success(packageFolder);
}

void RegistrationManager::runInstallation(std::shared_ptr<InstallJob> job)
{
    auto unzipFailed = [staging = job->staging](const std::string& error) {
        if (auto removal = removeStaging(staging))
            Log::error("The staging folder could not be removed: " + removal.message());
        platform::DispatchQueue::main().async(
            [error] { sendError("Install Package failed unzipping to staging: " + error); });
    };
    auto unpacked = unpackArchive(job->archive, job->staging);
    job->removeArchive();
    if (unpacked.isFailure()) {
        unzipFailed(unpacked.error().description());
        return job->finish(TaskOutcome::failure(unpacked.error()));
    }
    const auto packageFolder = unpacked.value();

    // The key is read on the main queue, where the session lives; the import runs off it.
    platform::DispatchQueue::main().async([job, packageFolder, unzipFailed] {
        const auto session = job->session.lock();
        const auto key = session ? session->encryptionKey() : vitrane::core::EncryptionKey::shared();
        job->reader->importUnpackedPackage(packageFolder, key)
            .onComplete(foundation::Dispatch::main,
                [job, unzipFailed](const vitrane::core::PackageArchiveReader::Loaded& loaded) {
                    if (loaded.isFailure()) {
                        unzipFailed(loaded.error().description());
                        return job->finish(TaskOutcome::failure(loaded.error()));
                    }
                    const auto package = loaded.value();
                    package->write(false, false)
                        .onComplete(foundation::asyncExecutor(platform::DispatchQueue::global()),
                            [job, package, unzipFailed](const auto& failure) {
                                if (failure) {
                                    unzipFailed(failure->description());
                                    return job->finish(TaskOutcome::failure(*failure));
                                }
                                std::error_code error;
                                fs::directory_iterator entries;
                                // No backup: the device had no content to carry over.
                                if (isPresent(job->backup, error))
                                    entries = fs::directory_iterator(job->backup, error);
                                for (const fs::directory_iterator end; !error && entries != end;
                                     entries.increment(error)) {
                                    const auto& entry = entries->path();
                                    if (entry.extension() == qvpkgExtension || entry.filename() == wholeStagingMarkName)
                                        continue;
                                    const auto target = job->staging / entry.filename();
                                    if (isPresent(target, error) || error) {
                                        if (!error)
                                            error = std::make_error_code(std::errc::file_exists);
                                        break;
                                    }
                                    fs::copy(entry, target,
                                        fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
                                }
                                // Only now is the staging folder the whole next live folder.
                                if (!error)
                                    error = markStagingWhole(job->staging);
                                if (error) {
                                    if (auto removal = removeStaging(job->staging))
                                        Log::error("The staging folder could not be removed: " + removal.message());
                                    const auto text = error.message();
                                    platform::DispatchQueue::main().async([text] {
                                        sendError("Install Package failed copying from backup to staging: " + text);
                                    });
                                    return job->finish(TaskOutcome::failure(AnyError(error)));
                                }
                                platform::DispatchQueue::main().async([job] {
                                    if (const auto session = job->session.lock())
                                        session->setContentInstallDate(std::chrono::system_clock::now());
                                    sendEvent(ui::SystemEventType::info, "Installed package successfully into staging");
                                });
                                job->finish(TaskOutcome::success());
                            });
                });
    });
}

// ---- update

void RegistrationManager::downloadAndInstallPackageUpdate(const std::string& assetID, Completion completion)
{
    const auto endpoint = endpoints::packageUpdate(assetID);
    collaborators_.requestManager->request(endpoint, vitrane::core::networkResponseHandlerQueue(), false, nullptr,
        [weak = weak_from_this(), completion = std::move(completion)](
            RequestResult result) { handleUpdateAnswer(weak, std::move(result), completion); });
}

void RegistrationManager::handleUpdateAnswer(
    const std::weak_ptr<RegistrationManager>& weak, RequestResult result, const Completion& completion)
{
    // Off the main thread the manager is not even held: its last holder must let it go there.
    std::optional<UpdatePackageResponse> answer;
    std::optional<AnyError> failure;
    if (result.isFailure()) {
        failure = AnyError(result.error());
    } else if (const auto& response = result.value(); response.statusCode() < 200 || response.statusCode() > 299) {
        failure = AnyError(TolvarNetworkError::statusCode(response));
    } else {
        auto decoded = foundation::coding::decode<UpdatePackageResponse>(bodyText(response.data()));
        if (decoded.isFailure())
            failure = AnyError(decoded.error());
        else
            answer = std::move(decoded.value());
    }
    // The session belongs to the main thread: everything from here on happens there.
    platform::DispatchQueue::main().async([weak, answer = std::move(answer), failure = std::move(failure), completion] {
        const auto self = weak.lock();
        if (!self)
            return completion(TaskOutcome::failure(QVAError(QVAError::Kind::unknown)));
        if (failure) {
            sendError("Registration error: " + failure->description());
            return completion(TaskOutcome::failure(*failure));
        }
        Log::debug([&] { return "UpdatePackageResponse = " + answer->description(); });
        auto& session = *self->collaborators_.session;
        session.isDownloadInProgress = true;
        if (answer->encryptionKey) {
            auto key = vitrane::core::EncryptionKey::make(*answer->encryptionKey);
            if (key.isSuccess())
                session.setEncryptionKey(std::move(key.value()));
            else
                sendError("Package update key could not be read; the current key is kept");
        }
        session.selectedStore = session.bootstrappedStore();
        self->downloadPackage(
            answer->vastelCDNPackageURL, answer->vastelCDNPackageMD5, [self, completion](TaskOutcome downloaded) {
                if (downloaded.isFailure()) {
                    sendError("Package update download error: Optional(" + downloaded.error()->description() + ")");
                    return completion(downloaded);
                }
                self->installPackage([self, completion](TaskOutcome installed) {
                    self->collaborators_.session->isDownloadInProgress = false;
                    if (installed.isFailure())
                        sendError("Package update install error: Optional(" + installed.error()->description() + ")");
                    completion(installed);
                });
            });
    });
}

} // namespace vitrane::app
