#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/backend/Endpoint.h"
#include "content/backend/URLCache.h"
#include "foundation/coding/Decoder.h"
#include "foundation/future/Future.h"
#include "foundation/network/NetworkManager.h"

namespace foundation::coding {
struct CodingError;
}

namespace vitrane::core {

class ActivityProgress;

// The single road to the back end: an Endpoint completed with the adapter's base address and
// common headers (the endpoint's own headers win), sent through the HTTP client, timed with a
// performance checkpoint, judged (only 200-299 succeed) and, when the caller asks, reported as
// the endpoint's user error to networkErrorHandler(). Logs never show the token, the access key,
// a request body or known secret body keys.
//
// Made with std::make_shared (the client holds itself weakly); see make().
class NetworkRequestManager : public foundation::network::NetworkManager {
public:
    using Response = foundation::network::Response;
    using TolvarNetworkError = foundation::network::TolvarNetworkError;
    using RequestResult = foundation::network::RequestResult;
    using RequestCompletion = foundation::network::RequestCompletion;
    using ProgressBlock = foundation::network::ProgressBlock;
    using Cancellable = foundation::network::Cancellable;
    using DispatchQueue = platform::DispatchQueue;
    template <typename T> using DecodedResult = foundation::Result<T, TolvarNetworkError>;

    // An endpoint as the client takes it; it never carries a stub.
    class RequestableEndpoint final : public foundation::network::Requestable {
    public:
        RequestableEndpoint(std::string baseURL, std::string path, foundation::network::HTTPMethod method,
            foundation::network::RequestTask task, std::vector<foundation::network::HTTPHeader> headerFields,
            foundation::network::URLRequest::CachePolicy cachePolicy, foundation::network::RequestMode requestMode);

        std::string baseURL() const override { return baseURL_; }
        std::string path() const override { return path_; }
        foundation::network::HTTPMethod method() const override { return method_; }
        foundation::network::RequestTask task() const override { return task_; }
        std::optional<std::vector<foundation::network::HTTPHeader>> headerFields() const override
        {
            return headerFields_;
        }
        foundation::network::RequestMode requestMode() const override { return requestMode_; }
        foundation::network::URLRequest::CachePolicy cachePolicy() const override { return cachePolicy_; }

    private:
        std::string baseURL_;
        std::string path_;
        foundation::network::HTTPMethod method_;
        foundation::network::RequestTask task_;
        std::vector<foundation::network::HTTPHeader> headerFields_;
        foundation::network::URLRequest::CachePolicy cachePolicy_;
        foundation::network::RequestMode requestMode_;
    };

    // The header names whose values no log shows.
    static const std::vector<std::string>& redactedHeaderNames();
    // The client's log settings: logging off, compact metrics, every section, "" for redacted
    // values, the token and access-key headers redacted.
    static std::shared_ptr<const foundation::network::LogSettings> makeLogSettings();

    // The session's requests time out after the configuration's timeoutIntervalForRequest.
    NetworkRequestManager(std::shared_ptr<EndpointAdapting> endpointAdapter,
        foundation::network::SessionConfiguration configuration, std::optional<URLCache> urlCache);
    static std::shared_ptr<NetworkRequestManager> make(std::shared_ptr<EndpointAdapting> endpointAdapter,
        foundation::network::SessionConfiguration configuration, std::optional<URLCache> urlCache);
    // The default configuration with the adapter's cache (else the shared one) and requests that
    // time out after the given seconds. The application uses 120.
    static std::shared_ptr<NetworkRequestManager> make(
        std::shared_ptr<EndpointAdapting> endpointAdapter, double timeoutInterval);
    // A manager on the same adapter and session configuration (its trusted roots among them) whose
    // requests time out after 600 seconds.
    std::shared_ptr<NetworkRequestManager> longTimeoutManager() const;

    const std::shared_ptr<EndpointAdapting>& endpointAdapter() const { return endpointAdapter_; }
    const foundation::coding::DecodeOptions& decoder() const { return decoder_; }
    // Off at first; when on, each completed request is logged by logRequest (headers redacted).
    bool showWebRequestLogs() const { return showWebRequestLogs_.load(std::memory_order_relaxed); }
    void setShowWebRequestLogs(bool show) { showWebRequestLogs_.store(show, std::memory_order_relaxed); }
    std::optional<URLCache> urlCache() const;
    void setUrlCache(std::optional<URLCache> cache);

    using NetworkManager::request;

    // Sends the endpoint; the completion gets the response for 200-299, else the failure (an
    // HTTP answer outside 200-299 as statusCode), on the completion queue, after any log and
    // report. With reportErrors, a failure is reported to networkErrorHandler().
    std::shared_ptr<Cancellable> request(const Endpoint& endpoint, DispatchQueue completionQueue, bool reportErrors,
        ProgressBlock progressBlock, RequestCompletion completion);

    // As above, with the 2xx body decoded as a T (with the given options, else decoder()); any
    // failure gives nothing. Decoding failures go to the system-event sink.
    // (NetworkRequestManagerDecoding.h)
    template <typename T>
    std::shared_ptr<Cancellable> request(const Endpoint& endpoint, DispatchQueue completionQueue,
        std::optional<foundation::coding::DecodeOptions> decoder, bool reportErrors, ProgressBlock progressBlock,
        std::function<void(std::optional<T>)> completion);

    // The client decodes the body, whatever the status: no checkpoint, no log, no report.
    // (NetworkRequestManagerDecoding.h)
    template <typename T>
    std::shared_ptr<Cancellable> request(const Endpoint& endpoint, DispatchQueue completionQueue,
        ProgressBlock progressBlock, std::function<void(DecodedResult<T>)> completion);

    // The asynchronous forms: the outcome as a future, completed on the completion queue
    // (networkResponseHandlerQueue() where none is named). They never fail otherwise.
    foundation::Future<RequestResult> requestAsync(
        const Endpoint& endpoint, DispatchQueue completionQueue, bool reportErrors, ProgressBlock progressBlock);
    // Without reports; the transfer's progress is copied into the node.
    foundation::Future<RequestResult> requestAsync(
        const Endpoint& endpoint, const std::shared_ptr<ActivityProgress>& progress);
    // Client decoding (NetworkRequestManagerDecoding.h).
    template <typename T> foundation::Future<DecodedResult<T>> requestAsync(const Endpoint& endpoint);
    template <typename T>
    foundation::Future<DecodedResult<T>> requestAsync(
        const Endpoint& endpoint, const std::shared_ptr<ActivityProgress>& progress);

    // A plain request for the endpoint: the base address with the endpoint's path, the given
    // query (none without parameters, an empty one for an empty map), the merged headers, the
    // endpoint's cache policy, 60 seconds and the body. Nothing when the base address is no
    // URL or a header name or value could not stand in a request (line breaks).
    std::optional<foundation::network::URLRequest> urlRequest(const Endpoint& endpoint,
        const std::optional<std::map<std::string, std::string>>& queryParameters,
        std::optional<std::vector<std::uint8_t>> httpBody) const;

    // Whether a failure's body is the server's refusal of an expired access key: a JSON object
    // whose "error" is "Unauthorized" and whose "message" is accessKeyExpiredMessage.
    static bool isAccessKeyExpired(const Response& response);

    // "Received response: " and the body as UTF-8, known secret keys of a JSON body redacted.
    static std::string receivedResponseLogMessage(const Response& response);

    // The adapter's headers for the endpoint's mode with the endpoint's own on top.
    Endpoint::HeaderFields mergedHeaderFields(const Endpoint& endpoint) const;
    RequestableEndpoint requestableEndpoint(const Endpoint& endpoint) const;

protected:
    // With showWebRequestLogs: "Request: ", the metrics after their first line and "Request
    // headers: " (token and access key removed).
    void logRequest(const std::optional<foundation::network::URLRequest>& request,
        const std::optional<foundation::network::Metrics>& metrics) const;

private:
    // A 2xx body that did not decode: system events for the error, and the report.
    void reportDecodingFailure(const Endpoint& endpoint, bool reportErrors, const Response& response,
        const foundation::coding::CodingError& codingError, std::string_view typeName) const;
    static std::string bodyText(const Response& response);
    static void logDecodingResponse(const Response& response);

    std::shared_ptr<EndpointAdapting> endpointAdapter_;
    foundation::coding::DecodeOptions decoder_;
    std::atomic<bool> showWebRequestLogs_{false};
    mutable std::mutex urlCacheMutex_;
    std::optional<URLCache> urlCache_;
};

} // namespace vitrane::core
