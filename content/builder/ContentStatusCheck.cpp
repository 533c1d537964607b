#include "content/builder/ContentStatusCheck.h"

#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/builder/ContentStatusEndpoint.h"
#include "foundation/network/Response.h"

namespace vitrane::core {

void checkContentStatus(BindingBrowserService& service, const QVXContentRequest& request,
    BindingBrowserService::StatusCompletion completion)
{
    const auto manager = service.configuredManager();
    if (!manager)
        return completion(std::nullopt);
    const auto endpoint = productContentStatusEndpoint(request);
    if (!endpoint)
        return completion(std::nullopt);
    manager->request(*endpoint, networkResponseHandlerQueue(), false, {},
        [completion = std::move(completion)](const foundation::network::RequestResult& result) {
            completion(result.isSuccess() ? BindingBrowserService::entityTag(result.value()) : std::nullopt);
        });
}

foundation::Future<std::optional<std::string>> checkContentStatus(
    BindingBrowserService& service, const QVXContentRequest& request)
{
    foundation::Promise<std::optional<std::string>> promise;
    checkContentStatus(
        service, request, [promise](std::optional<std::string> tag) { promise.complete(std::move(tag)); });
    return promise.future();
}

} // namespace vitrane::core
