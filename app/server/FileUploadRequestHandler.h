#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/server/DeviceFacts.h"
#include "app/server/SessionSnapshot.h"
#include "foundation/network/NetworkManager.h"

namespace vitrane::core {
class NetworkRequestManager;
}

namespace vitrane::app {

// How one log-file upload ended: success, or failure with the request's error when one was sent.
struct FileUploadOutcome {
    bool succeeded = false;
    std::optional<foundation::network::TolvarNetworkError> error{};
};
using FileUploadCompletion = std::function<void(FileUploadOutcome)>;

// Uploads one zipped log file for the log uploader.
class FileUploadRequesting {
public:
    virtual ~FileUploadRequesting() = default;
    // System events (true) or analytics events (false).
    virtual void upload(const std::filesystem::path& fileURL, bool isSystemEvent, FileUploadCompletion completion) = 0;
};

// Sends the archive when the device has its secret, serial number and device identifier, and
// deletes it once the server accepted it (200-299). Early failures complete on the caller's
// thread before returning, with no error and nothing sent; answers complete on the network
// response handler queue.
class FileUploadRequestHandler final : public FileUploadRequesting {
public:
    struct Collaborators {
        std::shared_ptr<vitrane::core::NetworkRequestManager> requestManager;
        std::weak_ptr<Session> session;
        DeviceFacts deviceFacts = DeviceFacts::system();
    };

    explicit FileUploadRequestHandler(Collaborators collaborators);

    void upload(const std::filesystem::path& fileURL, bool isSystemEvent, FileUploadCompletion completion) override;

    // The answer: 2xx removes the file (a failure to remove is ignored) and succeeds; any other
    // status or a transport failure keeps it, with the error event and the analytics event.
    static void handleAnswer(const foundation::network::RequestResult& result, const std::filesystem::path& fileURL,
        const FileUploadCompletion& completion);

private:
    Collaborators collaborators_;
};

} // namespace vitrane::app
