#include "app/planogram/ProductManager.h"

#include "app/lifecycle/Lifecycle.h"
#include "app/server/DeviceEndpoints.h"
#include "app/server/PlanogramAnswer.h"
#include "app/session/Session.h"
#include "app/session/SystemInformation.h"
#include "content/backend/NetworkRequestManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

ProductManager::ProductManager()
    : ProductManager(applicationCollaborators())
{
}

ProductManager::ProductManager(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
{
}

ProductManager::Collaborators ProductManager::applicationCollaborators()
{
    Collaborators collaborators;
    if (const auto lifecycle = SystemInformation::shared()->lifecycle()) {
        if (const auto& session = lifecycle->session())
            collaborators.userDefaults = session->userDefaults();
        collaborators.requestManager = lifecycle->networkManager();
    }
    return collaborators;
}

void ProductManager::fetchProducts(const std::string& planogramID, Completion completion) const
{
    const auto storeNumber = collaborators_.userDefaults
        ? collaborators_.userDefaults->stringForKey(std::string(Session::Keys::storeNumber))
        : std::nullopt;
    if (!storeNumber) {
        vitrane::ui::SystemEventManager::shared()->send(vitrane::ui::SystemEventType::error, noStoreMessage);
        completion(false, std::nullopt);
        return;
    }
    // Without the application's request manager there is no request to send.
    if (!collaborators_.requestManager) {
        completion(false, std::nullopt);
        return;
    }
    collaborators_.requestManager->request(endpoints::planogramSync(planogramID, *storeNumber),
        platform::DispatchQueue::main(), true, nullptr,
        [completion = std::move(completion)](foundation::network::RequestResult result) {
            handlePlanogramDetailsAnswer(result, [&completion](std::optional<std::vector<std::uint8_t>> body) {
                const bool success = body.has_value();
                completion(success, std::move(body));
            });
        });
}

void ProductManager::bridgedFetchProducts(const std::string& planogramID, BridgedCompletion completion) const
{
    fetchProducts(planogramID, [completion = std::move(completion)](bool success, std::optional<Body> body) {
        completion(success, body ? std::make_shared<const Body>(std::move(*body)) : nullptr);
    });
}

} // namespace vitrane::app
