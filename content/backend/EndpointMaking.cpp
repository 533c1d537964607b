#include "content/backend/EndpointMaking.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "content/backend/QVXContentRequest.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

namespace {

using foundation::network::HTTPMethod;
using foundation::network::ParameterEncoding;
using foundation::network::Parameters;
using foundation::network::RequestMode;
using foundation::network::RequestTask;

ParameterEncoding catalogueURLEncoding()
{
    return ParameterEncoding::urlEncoding(
        ParameterEncoding::ArrayEncoding::noBrackets, ParameterEncoding::BoolEncoding::numeric);
}

std::optional<boost::json::object> productContentParameters(const QVXContentRequest& request)
{
    const auto written = foundation::coding::encodeValue(request);
    if (written.isFailure() || !written.value().is_object())
        return std::nullopt;
    auto parameters = written.value().get_object();
    const auto* quelmValue = parameters.if_contains("quelm");
    if (parameters.empty() || !quelmValue || !quelmValue->is_object())
        return std::nullopt;
    const auto quelm = foundation::coding::decodeValue<QVXContentRequestQuelm>(*quelmValue);
    if (quelm.isFailure())
        return std::nullopt;
    parameters.erase("quelm");
    parameters["products"] = jsonTexts(quelm.value().products);
    parameters["projectId"] = quelm.value().projectId;
    return parameters;
}

} // namespace

ErrorCollection catalogueErrors(
    UserNetworkError defaultError, std::optional<std::map<HTTPStatusCode, UserNetworkError>> statusCodeErrors)
{
    return ErrorCollection{std::move(defaultError), std::move(statusCodeErrors)};
}

ErrorCollection catalogueErrors(std::string message)
{
    return catalogueErrors(UserNetworkError("Error", std::move(message)));
}

Endpoint catalogueEndpoint(std::string path, HTTPMethod method, RequestTask task, ErrorCollection errors,
    Endpoint::HeaderFields headers, RequestMode mode, Endpoint::CachePolicy cachePolicy)
{
    return Endpoint(std::move(path), method, std::move(task), std::move(headers), cachePolicy, mode, std::move(errors));
}

RequestTask urlParametersTask(boost::json::object parameters)
{
    return RequestTask::requestParameters(Parameters(std::move(parameters)), catalogueURLEncoding());
}

RequestTask jsonParametersTask(boost::json::object parameters)
{
    return RequestTask::requestParameters(Parameters(std::move(parameters)), ParameterEncoding::jsonEncoding());
}

boost::json::array jsonTexts(const std::vector<std::string>& values)
{
    boost::json::array array;
    for (const auto& value : values)
        array.emplace_back(value);
    return array;
}

std::optional<Endpoint> productContentEndpoint(const QVXContentRequest& request, std::string path, std::string message)
{
    auto parameters = productContentParameters(request);
    if (!parameters)
        return std::nullopt;
    return catalogueEndpoint(std::move(path), HTTPMethod::GET, urlParametersTask(std::move(*parameters)),
        catalogueErrors(std::move(message)));
}

} // namespace vitrane::core
