#include "content/builder/ContentStatusEndpoint.h"

#include "content/backend/EndpointMaking.h"

namespace vitrane::core {

std::optional<Endpoint> productContentStatusEndpoint(const QVXContentRequest& request)
{
    return productContentEndpoint(
        request, "/api/v1/products/content/tag", "An error occurred while fetching product content status");
}

} // namespace vitrane::core
