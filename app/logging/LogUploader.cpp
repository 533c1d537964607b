#include "app/logging/LogUploader.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include <zip.h>

#include "app/folders/AppFolder.h"
#include "app/logging/LogFolders.h"
#include "app/server/ServerReachabilityManager.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueTask.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::logging::Log;

namespace {

struct UploaderState {
    std::mutex mutex;
    std::shared_ptr<FileUploadRequesting> handler;
    std::weak_ptr<ServerReachabilityManager> reachability;
};

UploaderState& uploaderState()
{
    static UploaderState state;
    return state;
}

void sendError(std::string message)
{
    vitrane::ui::SystemEventManager::shared()->send(vitrane::ui::SystemEventType::error, std::move(message));
}

bool isServerReachable()
{
    std::shared_ptr<ServerReachabilityManager> reachability;
    {
        const std::lock_guard lock(uploaderState().mutex);
        reachability = uploaderState().reachability.lock();
    }
    return reachability && reachability->isReachable.get();
}

void complete(const LogUploadCompletion& completion, const std::optional<QVAUploadLogError>& failure)
{
    if (completion)
        completion(failure);
}

// Hands the archive to the request handler from the main queue.
void sendArchive(const fs::path& zipURL, LogUploadType type, LogUploadCompletion completion)
{
    platform::DispatchQueue::main().async([zipURL, type, completion = std::move(completion)] {
        LogUploader::requestHandler()->upload(
            zipURL, type == LogUploadType::error, [zipURL, type, completion](FileUploadOutcome outcome) {
                LogUploader::handleUpload(zipURL, type, std::move(outcome), completion);
            });
    });
}

// One file into the open archive, in pieces, so memory stays small whatever the file's size.
bool addFileToZip(zipFile zip, const fs::path& file)
{
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error)
        return false;
    std::FILE* input = std::fopen(file.c_str(), "rb");
    if (!input)
        return false;
    zip_fileinfo info{};
    const int zip64 = size >= 0xffffffffULL ? 1 : 0;
    bool ok = zipOpenNewFileInZip64(zip, file.filename().c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                  Z_DEFAULT_COMPRESSION, zip64)
        == ZIP_OK;
    if (ok) {
        std::vector<char> buffer(256 * 1024);
        while (ok) {
            const auto read = std::fread(buffer.data(), 1, buffer.size(), input);
            if (read > 0)
                ok = zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(read)) == ZIP_OK;
            if (read < buffer.size()) {
                ok = ok && !std::ferror(input);
                break;
            }
        }
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    std::fclose(input);
    return ok;
}

// The reason a zip failed, for the error event.
std::string zipFailure(const fs::path& zipURL, const std::vector<fs::path>& files)
{
    for (const auto& file : files) {
        std::error_code error;
        if (!fs::is_regular_file(file, error))
            return "The file \"" + file.filename().string() + "\" could not be read.";
    }
    return "The archive \"" + zipURL.filename().string() + "\" could not be written.";
}

} // namespace

std::string_view pendingUploadsKey(LogUploadType type)
{
    return type == LogUploadType::analytics ? "pendingUploadLogs" : "pendingUploadSystemEventLogs";
}

std::string_view requestPath(LogUploadType type)
{
    return type == LogUploadType::analytics ? "/zuul/api/v1/logs/user-event" : "/api/v1/logs/system-event";
}

std::string_view userErrorMessage(LogUploadType type)
{
    return type == LogUploadType::analytics ? "An error occurred uploading analytics logs"
                                            : "An error occurred uploading system error logs";
}

QVAUploadLogError::QVAUploadLogError(Kind kind, std::optional<foundation::network::TolvarNetworkError> error)
    : kind_(kind)
    , error_(std::move(error))
{
}

QVAUploadLogError QVAUploadLogError::uploadError(std::optional<foundation::network::TolvarNetworkError> error)
{
    return QVAUploadLogError(Kind::uploadError, std::move(error));
}

QVAUploadLogError QVAUploadLogError::deviceInfoError()
{
    return QVAUploadLogError(Kind::deviceInfoError, std::nullopt);
}

std::string QVAUploadLogError::description() const
{
    if (kind_ == Kind::deviceInfoError)
        return "Device information not found";
    return error_ ? error_->description() : "The upload could not be sent.";
}

std::shared_ptr<FileUploadRequesting> LogUploader::requestHandler()
{
    const std::lock_guard lock(uploaderState().mutex);
    if (!uploaderState().handler)
        uploaderState().handler = std::make_shared<FileUploadRequestHandler>(FileUploadRequestHandler::Collaborators{});
    return uploaderState().handler;
}

void LogUploader::setRequestHandler(std::shared_ptr<FileUploadRequesting> handler)
{
    const std::lock_guard lock(uploaderState().mutex);
    uploaderState().handler = std::move(handler);
}

void LogUploader::setServerReachability(std::weak_ptr<ServerReachabilityManager> reachability)
{
    const std::lock_guard lock(uploaderState().mutex);
    uploaderState().reachability = std::move(reachability);
}

void LogUploader::upload(const fs::path& zipURL, LogUploadType type, LogUploadCompletion completion)
{
    std::error_code error;
    if (!fs::exists(zipURL, error)) {
        platform::DispatchQueue::main().async([zipURL, type, completion = std::move(completion)] {
            handleSuccessfulUpload(zipURL, type);
            complete(completion, std::nullopt);
        });
        return;
    }
    sendArchive(zipURL, type, std::move(completion));
}

void LogUploader::handleUpload(
    const fs::path& zipURL, LogUploadType type, FileUploadOutcome outcome, LogUploadCompletion completion)
{
    if (platform::runOnMainLater([zipURL, type, outcome, completion]() mutable {
            handleUpload(zipURL, type, std::move(outcome), std::move(completion));
        }))
        return;
    if (outcome.succeeded) {
        handleSuccessfulUpload(zipURL, type);
        Log::debug([&] { return "Upload success for " + zipURL.string(); });
        complete(completion, std::nullopt);
        return;
    }
    // The request handler fails without an error only when the device's identity is missing.
    if (!outcome.error) {
        sendError("Failed to upload system event log file: Device information not found");
        complete(completion, QVAUploadLogError::deviceInfoError());
        return;
    }
    const auto failure = QVAUploadLogError::uploadError(std::move(outcome.error));
    handleFailedUpload(zipURL, type);
    if (isServerReachable())
        sendError("Failed to upload system event log file: " + failure.description());
    complete(completion, failure);
}

void LogUploader::handleSuccessfulUpload(const fs::path& zipURL, LogUploadType type)
{
    Log::debug([&] { return "Upload log sucess for " + zipURL.string(); });
    updatePendingUploads(
        *platform::UserDefaults::standard(), std::string(pendingUploadsKey(type)), zipURL.filename().string(), {});
}

void LogUploader::handleFailedUpload(const fs::path& zipURL, LogUploadType type)
{
    Log::debug([&] { return "Upload log fail for " + zipURL.string(); });
    updatePendingUploads(
        *platform::UserDefaults::standard(), std::string(pendingUploadsKey(type)), {}, zipURL.filename().string());
}

std::vector<std::string> LogUploader::pendingUploads(const platform::UserDefaults& defaults, const std::string& key)
{
    return defaults.stringArrayForKey(key).value_or(std::vector<std::string>{});
}

void LogUploader::updatePendingUploads(platform::UserDefaults& defaults, const std::string& key,
    const std::optional<std::string>& removing, const std::optional<std::string>& adding)
{
    const auto store = [&](const std::vector<std::string>& names) {
        platform::DefaultsValue::Array array(names.begin(), names.end());
        defaults.set(key, platform::DefaultsValue(std::move(array)));
    };
    if (removing) {
        if (auto names = defaults.stringArrayForKey(key)) {
            std::erase(*names, *removing);
            store(*names);
        }
    }
    if (adding) {
        auto names = pendingUploads(defaults, key);
        if (std::find(names.begin(), names.end(), *adding) == names.end())
            names.push_back(*adding);
        store(names);
    }
}

void LogUploader::checkPendingUploads(
    const ServerReachabilityManager& reachability, platform::UserDefaults& userDefaults)
{
    if (!reachability.isReachable.get())
        return;
    for (const auto type : {LogUploadType::analytics, LogUploadType::error}) {
        const std::string key(pendingUploadsKey(type));
        const auto names = pendingUploads(userDefaults, key);
        if (names.empty())
            continue;
        Log::debug([&] {
            std::string list = "[";
            for (std::size_t i = 0; i < names.size(); ++i)
                list += (i == 0 ? "\"" : ", \"") + names[i] + "\"";
            return "Retry uploading log files for analytics " + list + "]";
        });
        const auto folder = logFolder(AppFolder::logsFlushed);
        for (const auto& name : names) {
            const auto zipURL = folder / name;
            std::error_code error;
            if (fs::exists(zipURL, error))
                sendArchive(zipURL, type, nullptr);
            else
                updatePendingUploads(userDefaults, key, name, {});
        }
    }
}

void archiveFlushedFilesInBackground(const std::vector<fs::path>& files, const fs::path& destination,
    std::string_view what, LogUploadType uploadType, const foundation::logging::FileFlusherDelegate::Completion& completion)
{
    Log::debug([&] {
        std::string names;
        for (const auto& file : files)
            names += (names.empty() ? "" : ", ") + file.filename().string();
        return "Did flush " + std::string(what) + " files [" + names + "] into " + destination.string();
    });
    if (files.empty())
        return;
    completion(foundation::logging::FileFlusherAction::none);
    platform::DispatchQueue::global(platform::QoS::background).async(
        [files, uploadType] { archiveFlushedFiles(files, uploadType); });
}

void archiveFlushedFiles(const std::vector<fs::path>& files, LogUploadType uploadType)
{
    if (files.empty())
        return;
    auto zipURL = files.front();
    zipURL += ".zip";
    bool ok = false;
    if (zipFile zip = zipOpen64(zipURL.c_str(), APPEND_STATUS_CREATE)) {
        ok = std::all_of(files.begin(), files.end(), [&](const fs::path& file) { return addFileToZip(zip, file); });
        ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    }
    if (!ok) {
        std::error_code ignored;
        fs::remove(zipURL, ignored);
        sendError("Failed to zip flushed log files: " + zipFailure(zipURL, files));
        return;
    }
    // The archive holds them now; left here they would fill the disk over months.
    for (const auto& file : files) {
        std::error_code ignored;
        fs::remove(file, ignored);
    }
    LogUploader::upload(zipURL, uploadType);
}

} // namespace vitrane::app
