#include "content/backend/Endpoint.h"

#include <boost/json/value.hpp>

#include "foundation/network/TolvarNetworkError.h"

namespace vitrane::core {

namespace {
std::string describedFailure(std::string description, const std::string& path)
{
    return description.empty() ? "An error occurred when calling " + path : description;
}
} // namespace

Endpoint::Endpoint(std::string path, HTTPMethod method, RequestTask task, HeaderFields headerFields,
    CachePolicy cachePolicy, RequestMode requestMode, std::string errorDescription, ErrorCollection userErrors)
    : path_(std::move(path))
    , method_(method)
    , task_(std::move(task))
    , headerFields_(std::move(headerFields))
    , cachePolicy_(cachePolicy)
    , requestMode_(requestMode)
    , errorDescription_(std::move(errorDescription))
    , userErrors_(std::move(userErrors))
{
}

Endpoint::Endpoint(std::string path, HTTPMethod method, RequestTask task, HeaderFields headerFields,
    CachePolicy cachePolicy, RequestMode requestMode, std::string errorDescription)
    : Endpoint(path, method, std::move(task), std::move(headerFields), cachePolicy, requestMode,
        describedFailure(std::move(errorDescription), path),
        ErrorCollection{UserNetworkError("Error", ""), std::nullopt})
{
    userErrors_.defaultError = UserNetworkError("Error", errorDescription_);
}

Endpoint::Endpoint(std::string path, HTTPMethod method, RequestTask task, HeaderFields headerFields,
    CachePolicy cachePolicy, RequestMode requestMode, ErrorCollection userErrors)
    : Endpoint(std::move(path), method, std::move(task), std::move(headerFields), cachePolicy, requestMode,
        std::string(), std::move(userErrors))
{
}

UserNetworkError Endpoint::userError(std::optional<HTTPStatusCode> statusCode) const
{
    return userErrors_.error(statusCode);
}

std::string Endpoint::methodName() const
{
    return std::string(foundation::network::methodName(method_)) + ": " + path_;
}

std::optional<UserNetworkError> Endpoint::userError(const foundation::network::TolvarNetworkError& error) const
{
    const auto& response = error.response();
    if (!response)
        return std::nullopt;
    auto chosen = userError(HTTPStatusCode::fromStatus(response->statusCode()));
    chosen.setServerMessage(serverMessage(error));
    chosen.setPath(methodName());
    return chosen;
}

std::optional<std::string> Endpoint::serverMessage(const foundation::network::TolvarNetworkError& error)
{
    const auto& response = error.response();
    if (!response)
        return std::nullopt;
    const auto body = response->jsonObject(false);
    if (!body.isSuccess())
        return std::nullopt;
    const auto* object = body.value().if_object();
    if (!object)
        return std::nullopt;
    const auto* message = object->if_contains("message");
    if (!message || !message->is_string())
        return std::nullopt;
    return std::string(message->get_string());
}

} // namespace vitrane::core
