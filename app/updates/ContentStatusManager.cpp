#include "app/updates/ContentStatusManager.h"

#include <string_view>

#include "app/session/Session.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkResponseQueue.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::network::RequestResult;
using foundation::network::TolvarNetworkError;
using vitrane::core::Endpoint;

ContentStatusManager::ContentStatusManager(
    std::shared_ptr<Session> session, std::shared_ptr<vitrane::core::NetworkRequestManager> networkManager)
    : session_(std::move(session))
    , networkManager_(std::move(networkManager))
{
}

Endpoint ContentStatusManager::contentStatusEndpoint()
{
    return Endpoint("/api/v1/device/status", Endpoint::HTTPMethod::GET,
        Endpoint::RequestTask::requestPlain(), {}, Endpoint::CachePolicy::useProtocolCachePolicy,
        Endpoint::RequestMode::noAuth, std::string(),
        vitrane::core::ErrorCollection{
            vitrane::core::UserNetworkError("Error", "An error occurred fetching the device status"), std::nullopt});
}

void ContentStatusManager::fetchContentStatus(Completion completion)
{
    auto fail = [completion](TolvarNetworkError error, bool reported) {
        if (reported)
            vitrane::ui::SystemEventManager::shared()->send(vitrane::ui::SystemEventType::error,
                "Failed to get device content status: " + error.description());
        platform::DispatchQueue::main().async(
            [completion, error = std::move(error)] { completion(Outcome::failure(error)); });
    };
    if (!networkManager_ || !session_) {
        fail(TolvarNetworkError::responseFailed(), true);
        return;
    }
    networkManager_->request(contentStatusEndpoint(), vitrane::core::networkResponseHandlerQueue(), true, nullptr,
        // The session is held weakly off the main thread, so that its last holder never lets it go on
        // the network queue.
        [weakSession = std::weak_ptr<Session>(session_), completion, fail](RequestResult result) {
            if (result.isFailure()) {
                fail(result.error(), true);
                return;
            }
            const auto& data = result.value().data();
            auto answer
                = readContentStatusAnswer(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
            if (answer.isFailure()) {
                fail(answer.error(), false);
                return;
            }
            // The session and the device's map belong to the main thread.
            platform::DispatchQueue::main().async([weakSession, completion, serverStatus = std::move(answer.value())] {
                const auto session = weakSession.lock();
                if (!session) {
                    completion(Outcome::failure(TolvarNetworkError::responseFailed()));
                    return;
                }
                session->setContentUpdateCheckDate(platform::Clock::current().now());
                auto differing = session->localContentStatusMap()->differingAssets(serverStatus);
                completion(Outcome::success(Status{serverStatus, std::move(differing)}));
            });
        });
}

} // namespace vitrane::app
