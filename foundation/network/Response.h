#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/json/fwd.hpp>

#include "foundation/core/Result.h"
#include "foundation/network/HTTPURLResponse.h"
#include "foundation/network/Metrics.h"
#include "foundation/network/URLRequest.h"

namespace foundation::coding {
struct DecodeOptions;
}

namespace foundation::network {

class LogSettings;
class TolvarNetworkError;

// The outcome of a successful exchange: whatever the status code, an HTTP answer with a body
// is a Response; callers decide what a status means. Immutable; copies share their contents.
class Response {
public:
    Response(int statusCode, std::vector<std::uint8_t> data, std::optional<URLRequest> request = std::nullopt,
        std::optional<HTTPURLResponse> response = std::nullopt, std::optional<Metrics> metrics = std::nullopt);

    int statusCode() const { return contents_->statusCode; }
    const std::vector<std::uint8_t>& data() const { return contents_->data; }
    // The request as it was sent.
    const std::optional<URLRequest>& request() const { return contents_->request; }
    const std::optional<HTTPURLResponse>& response() const { return contents_->response; }
    const std::optional<Metrics>& metrics() const { return contents_->metrics; }

    // The HTTP response's header fields; absent without an HTTP response.
    std::optional<std::vector<HTTPHeaderField>> allHeaderFields() const;

    // "Status Code: 200, Data Length: 42"
    std::string summary() const;
    // Request, headers, body, response and metrics on several lines, secrets redacted as the
    // settings say (the default settings when none are given).
    std::string debugDescription() const;
    std::string debugDescription(const LogSettings& settings) const;

    // The response itself when its status code passes, else the statusCode error carrying it.
    Result<Response, TolvarNetworkError> filter(int lowestStatusCode, int highestStatusCode) const;
    Result<Response, TolvarNetworkError> filter(const std::set<int>& statusCodes) const;
    Result<Response, TolvarNetworkError> filter(int statusCode) const;
    // 200 to 299, and 200 to 399.
    Result<Response, TolvarNetworkError> filterSuccessfulStatusCodes() const;
    Result<Response, TolvarNetworkError> filterSuccessfulStatusAndRedirectCodes() const;

    // The body as JSON (a bare number, text, Bool or null is accepted); an empty body gives
    // null unless data is required; anything else that is not JSON fails with jsonMapping.
    Result<boost::json::value, TolvarNetworkError> jsonObject(bool requiringData) const;

    // The body, or the value at a dotted key path inside it, decoded as a T by the coding
    // mechanism. A bare value at the key path is read through a {"value": ...} wrapper. Without
    // required data, a missing or null value at the key path decodes the whole body, and an
    // empty body decodes as "{}" or else "[{}]". Defined in ResponseDecoding.h: include it to
    // call this.
    template <typename T>
    Result<T, TolvarNetworkError> map(const std::optional<std::string>& keyPath, const coding::DecodeOptions& decoder,
        bool requiringData = true) const;

    // Equal status codes and bodies; requests and HTTP responses are compared only when both
    // sides have one. Metrics are not compared.
    bool operator==(const Response& other) const;

private:
    struct Contents {
        int statusCode;
        std::vector<std::uint8_t> data;
        std::optional<URLRequest> request;
        std::optional<HTTPURLResponse> response;
        std::optional<Metrics> metrics;
    };
    std::shared_ptr<const Contents> contents_;
};

} // namespace foundation::network
