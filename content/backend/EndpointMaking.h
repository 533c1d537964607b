#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/fwd.hpp>

#include "content/backend/Endpoint.h"

// How the endpoint catalogues make their endpoints: default user errors, the catalogue's parameter
// encodings and the product-content requests' parameters. Shared by the program's catalogue and
// the builder's, so every endpoint of the back end is made alike.
namespace vitrane::core {

struct QVXContentRequest;

ErrorCollection catalogueErrors(UserNetworkError defaultError,
    std::optional<std::map<HTTPStatusCode, UserNetworkError>> statusCodeErrors = std::nullopt);
// The default error titled "Error" with the message.
ErrorCollection catalogueErrors(std::string message);

Endpoint catalogueEndpoint(std::string path, foundation::network::HTTPMethod method,
    foundation::network::RequestTask task, ErrorCollection errors, Endpoint::HeaderFields headers = {},
    foundation::network::RequestMode mode = foundation::network::RequestMode::requiresAuth,
    Endpoint::CachePolicy cachePolicy = Endpoint::CachePolicy::useProtocolCachePolicy);

// Parameters in the URL's query (arrays without brackets, booleans as 0 and 1), or as a JSON body.
foundation::network::RequestTask urlParametersTask(boost::json::object parameters);
foundation::network::RequestTask jsonParametersTask(boost::json::object parameters);
boost::json::array jsonTexts(const std::vector<std::string>& values);

// A GET of the request's parameters (its "quelm" object flattened into "products" and
// "projectId"); nothing when the request cannot be turned into parameters.
std::optional<Endpoint> productContentEndpoint(const QVXContentRequest& request, std::string path, std::string message);

} // namespace vitrane::core
