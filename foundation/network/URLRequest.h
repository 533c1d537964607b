#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/network/URL.h"

namespace foundation::network {

class LogSettings;
struct JSONEncoder;
class AnyEncodable;
class TolvarNetworkError;

// One header field as a request or response carries it.
struct HTTPHeaderField {
    std::string name;
    std::string value;
    bool operator==(const HTTPHeaderField&) const = default;
};

// A request ready to be sent: URL, method, headers, body, time-out and cache policy.
class URLRequest {
public:
    enum class CachePolicy {
        useProtocolCachePolicy = 0,
        reloadIgnoringLocalCacheData = 1,
        returnCacheDataElseLoad = 2,
        returnCacheDataDontLoad = 3,
        reloadIgnoringLocalAndRemoteCacheData = 4,
        reloadRevalidatingCacheData = 5,
    };

    static constexpr double defaultTimeoutInterval = 60;

    URLRequest() = default;
    explicit URLRequest(URL url, CachePolicy cachePolicy = CachePolicy::useProtocolCachePolicy,
        double timeoutInterval = defaultTimeoutInterval);

    const std::optional<URL>& url() const { return url_; }
    void setURL(std::optional<URL> url) { url_ = std::move(url); }

    const std::optional<std::string>& httpMethod() const { return httpMethod_; }
    void setHTTPMethod(std::optional<std::string> method) { httpMethod_ = std::move(method); }

    // Fields in the order they were first set; names compare without regard to case.
    const std::vector<HTTPHeaderField>& allHTTPHeaderFields() const { return headers_; }
    std::optional<std::string> value(std::string_view headerName) const;
    // Replaces the value of a field of that name (whatever its case) or adds the field. A name
    // that is no token, or a value with a line break, is refused (false, nothing changed): it
    // would end the field early and let the rest pose as another one.
    bool setValue(std::string value, std::string_view headerName);

    const std::optional<std::vector<std::uint8_t>>& httpBody() const { return httpBody_; }
    void setHTTPBody(std::optional<std::vector<std::uint8_t>> body) { httpBody_ = std::move(body); }

    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

    CachePolicy cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(CachePolicy policy) { cachePolicy_ = policy; }

    // Sets the body to the value's JSON text, and "Content-Type" to "application/json" unless
    // the request has one; encodingFailed when the value cannot be written.
    std::optional<TolvarNetworkError> encodeBody(const AnyEncodable& value, const JSONEncoder& encoder);

    // A short text for log lines: URL (without user information, query values redacted),
    // method and headers (secret values redacted as the settings say; the default settings when
    // none are given).
    std::string logDescription() const;
    std::string logDescription(const LogSettings& settings) const;

    bool operator==(const URLRequest&) const = default;

private:
    std::optional<URL> url_;
    std::optional<std::string> httpMethod_;
    std::vector<HTTPHeaderField> headers_;
    std::optional<std::vector<std::uint8_t>> httpBody_;
    double timeoutInterval_ = defaultTimeoutInterval;
    CachePolicy cachePolicy_ = CachePolicy::useProtocolCachePolicy;
};

} // namespace foundation::network
