#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/server/FileUploadRequestHandler.h"
#include "foundation/logging/LogFileFlusher.h"

namespace platform {
class UserDefaults;
}

namespace vitrane::app {

class ServerReachabilityManager;

// Which log an archive holds; it picks the pending list, the request path and the user error.
enum class LogUploadType { analytics, error };

// The standard defaults key of the type's pending list: "pendingUploadLogs" or
// "pendingUploadSystemEventLogs".
std::string_view pendingUploadsKey(LogUploadType type);
// "/zuul/api/v1/logs/user-event" or "/api/v1/logs/system-event".
std::string_view requestPath(LogUploadType type);
std::string_view userErrorMessage(LogUploadType type);

// Why one upload failed: the request could not be sent or was refused (with its error when the
// request handler had one), or the device's identity was missing.
class QVAUploadLogError {
public:
    enum class Kind { uploadError, deviceInfoError };

    static QVAUploadLogError uploadError(std::optional<foundation::network::TolvarNetworkError> error);
    static QVAUploadLogError deviceInfoError();

    Kind kind() const { return kind_; }
    const std::optional<foundation::network::TolvarNetworkError>& underlyingError() const { return error_; }
    // The underlying error's description for uploadError, "Device information not found" otherwise.
    std::string description() const;

private:
    QVAUploadLogError(Kind kind, std::optional<foundation::network::TolvarNetworkError> error);

    Kind kind_;
    std::optional<foundation::network::TolvarNetworkError> error_;
};

// Nothing on success.
using LogUploadCompletion = std::function<void(const std::optional<QVAUploadLogError>& failure)>;

// Uploads log archives and keeps, per type, the names of those whose upload failed, to be tried
// again while the server is reachable. Only type-level members.
class LogUploader {
public:
    LogUploader() = delete;

    // Sends the archives: a FileUploadRequestHandler unless replaced (the one made before the
    // program installs its own has no request manager and fails every upload as missing device
    // information; ApplicationAssembly installs the program's at bind()). Any thread.
    static std::shared_ptr<FileUploadRequesting> requestHandler();
    static void setRequestHandler(std::shared_ptr<FileUploadRequesting> handler);
    // The server reachability that decides whether a failure is reported (held weakly; none: not
    // reachable).
    static void setServerReachability(std::weak_ptr<ServerReachabilityManager> reachability);

    // An archive that is no longer there counts as uploaded at once; otherwise the request starts
    // on the main queue. The completion runs on the main queue.
    static void upload(
        const std::filesystem::path& zipURL, LogUploadType type, LogUploadCompletion completion = nullptr);
    // The request handler's outcome for one archive. Its work, the pending lists included, is done
    // on the main queue, so that answers arriving together cannot lose each other's changes.
    static void handleUpload(const std::filesystem::path& zipURL, LogUploadType type, FileUploadOutcome outcome,
        LogUploadCompletion completion);
    // Main queue (changes the pending lists of the standard defaults).
    static void handleSuccessfulUpload(const std::filesystem::path& zipURL, LogUploadType type);
    static void handleFailedUpload(const std::filesystem::path& zipURL, LogUploadType type);

    // Retries the pending archives of both types while the given reachability says the server can
    // be reached; names whose archive is gone leave the given store's list. Main queue.
    static void checkPendingUploads(
        const ServerReachabilityManager& reachability, platform::UserDefaults& userDefaults);

    // Removes every entry equal to the one to remove, then appends the one to add unless present;
    // the list is written back in both steps even when unchanged.
    static void updatePendingUploads(platform::UserDefaults& defaults, const std::string& key,
        const std::optional<std::string>& removing, const std::optional<std::string>& adding);
    // The list under the key; empty when absent or not an array of texts.
    static std::vector<std::string> pendingUploads(const platform::UserDefaults& defaults, const std::string& key);
};

// Zips flushed log files (at least one) into "<first file>.zip" beside them, entries named by the
// files' names, and uploads the archive. Once the archive is complete the flushed files are
// removed (the archive holds them); when zipping fails they stay and an error event is sent.
// Run on a background queue.
void archiveFlushedFiles(const std::vector<std::filesystem::path>& files, LogUploadType uploadType);

// A flush delegate's answer to flushed files: logs their names ("Did flush <what> files [...] into
// <destination>"), answers that they stay (the archive removes them once it is complete) and
// archives them on a background queue. Nothing when no file was flushed.
void archiveFlushedFilesInBackground(const std::vector<std::filesystem::path>& files,
    const std::filesystem::path& destination, std::string_view what, LogUploadType uploadType,
    const foundation::logging::FileFlusherDelegate::Completion& completion);

} // namespace vitrane::app
