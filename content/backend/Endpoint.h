#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/backend/URLCache.h"
#include "content/backend/UserNetworkError.h"
#include "foundation/network/HTTPMethod.h"
#include "foundation/network/RequestMode.h"
#include "foundation/network/RequestTask.h"
#include "foundation/network/URLRequest.h"

namespace foundation::network {
class TolvarNetworkError;
}

namespace vitrane::core {

struct Country;
struct QVXContentRequest;

// One request to the back end's HTTP API, as a plain value: the request manager completes it
// with the base address and the adapter's common headers, and on failure picks its user error.
class Endpoint {
public:
    using HTTPMethod = foundation::network::HTTPMethod;
    using RequestMode = foundation::network::RequestMode;
    using RequestTask = foundation::network::RequestTask;
    using CachePolicy = foundation::network::URLRequest::CachePolicy;
    using HeaderFields = std::map<std::string, std::string>;

    Endpoint(std::string path, HTTPMethod method, RequestTask task, HeaderFields headerFields, CachePolicy cachePolicy,
        RequestMode requestMode, std::string errorDescription, ErrorCollection userErrors);
    // An empty description becomes "An error occurred when calling <path>"; the default user
    // error is titled "Error" with the description as message, and there is no status table.
    Endpoint(std::string path, HTTPMethod method, RequestTask task, HeaderFields headerFields, CachePolicy cachePolicy,
        RequestMode requestMode, std::string errorDescription);
    // The given user errors and an empty description.
    Endpoint(std::string path, HTTPMethod method, RequestTask task, HeaderFields headerFields, CachePolicy cachePolicy,
        RequestMode requestMode, ErrorCollection userErrors);

    const std::string& path() const { return path_; }
    HTTPMethod method() const { return method_; }
    const RequestTask& task() const { return task_; }
    // The endpoint's own fields win over the adapter's on a name clash.
    const HeaderFields& headerFields() const { return headerFields_; }
    CachePolicy cachePolicy() const { return cachePolicy_; }
    RequestMode requestMode() const { return requestMode_; }
    const std::string& errorDescription() const { return errorDescription_; }
    void setErrorDescription(std::string description) { errorDescription_ = std::move(description); }
    const ErrorCollection& userErrors() const { return userErrors_; }
    void setUserErrors(ErrorCollection errors) { userErrors_ = std::move(errors); }

    // A copy of the status table's entry for the code, else of the default error.
    UserNetworkError userError(std::optional<HTTPStatusCode> statusCode) const;
    // "POST: /api/v1/authenticate"
    std::string methodName() const;
    // For an error that carries a response: the error for its status, with the server's message
    // and the method name filled in. Nothing for an error without a response.
    std::optional<UserNetworkError> userError(const foundation::network::TolvarNetworkError& error) const;

    // The string under "message" of the body of the error's response when that body is a JSON
    // object; nothing otherwise.
    static std::optional<std::string> serverMessage(const foundation::network::TolvarNetworkError& error);

    // The catalogue of the back end's endpoints, by family (EndpointCatalogue.h).
    struct Device;
    struct Stores;
    struct Logs;

    // Product content: "/api/v1/products/content". Nothing when the request cannot be turned into
    // parameters (no "quelm" object that reads back).
    static std::optional<Endpoint> productContent(const QVXContentRequest& request);
    static Endpoint accessoryContent(std::vector<std::string> geo, std::vector<std::string> accessories);
    // The asset path is sent with a leading "/"; the error text quotes it as given.
    static Endpoint quelmProjectAsset(std::int64_t projectID, const std::string& assetPath);

private:
    std::string path_;
    HTTPMethod method_;
    RequestTask task_;
    HeaderFields headerFields_;
    CachePolicy cachePolicy_;
    RequestMode requestMode_;
    std::string errorDescription_;
    ErrorCollection userErrors_;
};

// What the application's adapter gives every request: the server's base address and the common
// header fields for a request's role in authentication.
class EndpointAdapting {
public:
    virtual ~EndpointAdapting() = default;
    virtual std::string baseURL() const = 0;
    virtual Endpoint::HeaderFields headerFields(foundation::network::RequestMode mode) const = 0;
    // The cache description of the request manager's session; none means the shared one.
    virtual std::optional<URLCache> urlCache() const { return std::nullopt; }
    virtual void setUrlCache(std::optional<URLCache>) { }
};

} // namespace vitrane::core
