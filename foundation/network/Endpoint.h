#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/core/Result.h"
#include "foundation/network/HTTPHeader.h"
#include "foundation/network/HTTPMethod.h"
#include "foundation/network/RequestTask.h"
#include "foundation/network/URLRequest.h"

namespace foundation::network {

class Requestable;
class TolvarNetworkError;

// One resolved request: the full URL text, method, task, cache policy and headers.
class Endpoint {
public:
    Endpoint(std::string path, HTTPMethod method, RequestTask task, URLRequest::CachePolicy cachePolicy,
        std::optional<std::vector<HTTPHeader>> httpHeaderFields);
    // The base URL followed directly by the path, and the other parts as they are.
    explicit Endpoint(const Requestable& requestable);

    const std::string& path() const { return path_; }
    HTTPMethod method() const { return method_; }
    const RequestTask& task() const { return task_; }
    URLRequest::CachePolicy cachePolicy() const { return cachePolicy_; }
    const std::optional<std::vector<HTTPHeader>>& httpHeaderFields() const { return httpHeaderFields_; }
    void setHTTPHeaderFields(std::optional<std::vector<HTTPHeader>> fields) { httpHeaderFields_ = std::move(fields); }

    // The request to send: URL, method, a 60-second time-out, the headers in list order (a
    // later one of a name replaces an earlier one) and the body the task makes.
    // requestMapping when the path is no URL or a header could not be sent as it is;
    // the parameter encoders' errors as they are.
    Result<URLRequest, TolvarNetworkError> urlRequest() const;

private:
    std::string path_;
    HTTPMethod method_;
    RequestTask task_;
    URLRequest::CachePolicy cachePolicy_;
    std::optional<std::vector<HTTPHeader>> httpHeaderFields_;
};

} // namespace foundation::network
