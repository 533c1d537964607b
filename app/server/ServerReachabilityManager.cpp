#include "app/server/ServerReachabilityManager.h"

#include "app/server/DeviceEndpoints.h"
#include "content/backend/NetworkRequestManager.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::network::ReachabilityStatus;

ServerReachabilityManager::ServerReachabilityManager(Collaborators collaborators, Passkey)
    : collaborators_(std::move(collaborators))
    , networkMonitor_(collaborators_.pathMonitors
              ? std::make_unique<foundation::network::NetworkMonitor>(collaborators_.pathMonitors)
              : std::make_unique<foundation::network::NetworkMonitor>())
{
}

std::shared_ptr<ServerReachabilityManager> ServerReachabilityManager::make(Collaborators collaborators)
{
    auto manager = std::make_shared<ServerReachabilityManager>(std::move(collaborators), Passkey());
    manager->startListening();
    return manager;
}

ServerReachabilityManager::~ServerReachabilityManager()
{
    networkMonitor_->stop();
}

void ServerReachabilityManager::startListening()
{
    networkMonitor_->setListener([weak = weak_from_this()](ReachabilityStatus status) {
        const bool reachable = status == ReachabilityStatus::reachable;
        foundation::logging::Log::debug(
            std::string("Network status changed: ") + (reachable ? "reachable" : "notReachable"));
        platform::DispatchQueue::main().async([weak, reachable] {
            const auto manager = weak.lock();
            if (!manager)
                return;
            manager->isNetworkReachable = reachable;
            if (reachable)
                manager->checkServerConnectivity();
            else
                manager->isReachable = false;
        });
    });
    networkMonitor_->start();
}

void ServerReachabilityManager::checkServerConnectivity()
{
    const auto& requestManager = collaborators_.requestManager;
    if (!requestManager)
        return;
    // The check is never cancelled, so its handle is not kept.
    requestManager->request(endpoints::authenticateHealth(), platform::DispatchQueue::main(), true, nullptr,
        [weak = weak_from_this()](foundation::network::RequestResult result) {
            const auto manager = weak.lock();
            if (result.isSuccess() && result.value().statusCode() >= 200 && result.value().statusCode() <= 299) {
                if (manager)
                    manager->isReachable = true;
                return;
            }
            vitrane::ui::SystemEventManager::shared()->send(
                vitrane::ui::SystemEventType::error, "No server connectivity");
            if (manager)
                manager->isReachable = false;
        });
}

} // namespace vitrane::app
