#include "app/server/FileUploadRequestHandler.h"

#include "app/ports/AnalyticsEvents.h"
#include "app/server/LogUploadEndpoints.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkResponseQueue.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::network::TolvarNetworkError;

FileUploadRequestHandler::FileUploadRequestHandler(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
{
}

void FileUploadRequestHandler::upload(
    const std::filesystem::path& fileURL, bool isSystemEvent, FileUploadCompletion completion)
{
    const auto session = takeSessionSnapshot(collaborators_.session);
    const auto failEarly = [&] { completion(FileUploadOutcome{}); };
    if (!session.deviceSharedSecretKey || !collaborators_.requestManager)
        return failEarly();
    const auto serialNumber
        = collaborators_.deviceFacts.serialNumber ? collaborators_.deviceFacts.serialNumber() : std::nullopt;
    if (!serialNumber)
        return failEarly();
    // Only its presence matters: the server knows the device by its serial number.
    if (!session.deviceIDKey)
        return failEarly();

    const auto endpoint = isSystemEvent ? endpoints::systemEventLogUpload(fileURL, *serialNumber)
                                        : endpoints::userEventLogUpload(fileURL, *serialNumber);
    collaborators_.requestManager->request(endpoint, vitrane::core::networkResponseHandlerQueue(), true, nullptr,
        [fileURL, completion = std::move(completion)](
            foundation::network::RequestResult result) { handleAnswer(result, fileURL, completion); });
}

void FileUploadRequestHandler::handleAnswer(const foundation::network::RequestResult& result,
    const std::filesystem::path& fileURL, const FileUploadCompletion& completion)
{
    std::optional<TolvarNetworkError> error;
    if (result.isFailure())
        error = result.error();
    else if (const auto status = result.value().statusCode(); status < 200 || status > 299)
        error = TolvarNetworkError::statusCode(result.value());
    if (!error) {
        std::error_code ignored;
        std::filesystem::remove(fileURL, ignored);
        completion(FileUploadOutcome{.succeeded = true});
        return;
    }
    vitrane::ui::SystemEventManager::shared()->send(
        vitrane::ui::SystemEventType::error, "Upload log file error: " + error->description());
    logAppErrorEvent("logs upload error");
    completion(FileUploadOutcome{.succeeded = false, .error = std::move(error)});
}

} // namespace vitrane::app
