#include "content/builder/PickerListEndpoints.h"

#include "content/backend/EndpointCatalogue.h"
#include "content/backend/EndpointMaking.h"

namespace vitrane::core {

using foundation::network::HTTPMethod;
using foundation::network::RequestTask;

Endpoint PickerListEndpoints::quelmProjects()
{
    return catalogueEndpoint("/api/v1/products/projects", HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching the list of quelm projects"));
}

Endpoint PickerListEndpoints::productHierarchy(const std::string& hierarchy)
{
    return catalogueEndpoint("/api/v1/products/hierarchy/" + percentEncodedPathSegment(hierarchy), HTTPMethod::GET,
        RequestTask::requestPlain(), catalogueErrors("An error occurred while fetching the product hierarchy"));
}

Endpoint PickerListEndpoints::supportedProducts()
{
    return catalogueEndpoint("/api/v1/products/supported", HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching the list of supported hero products"));
}

Endpoint PickerListEndpoints::allSupportedProducts()
{
    return catalogueEndpoint("/api/v1/products/supported/all", HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching the list of supported hero products"));
}

Endpoint PickerListEndpoints::zmmDeviceTypes()
{
    return catalogueEndpoint("/api/v1/zmm/zmm-device-type", HTTPMethod::GET, RequestTask::requestPlain(),
        catalogueErrors("An error occurred while fetching ZMM device types"));
}

} // namespace vitrane::core
