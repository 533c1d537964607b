#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <source_location>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/core/Result.h"
#include "foundation/network/CancellableWrapper.h"
#include "foundation/network/DataTaskOperation.h"
#include "foundation/network/HTTPHeader.h"
#include "foundation/network/HTTPMethod.h"
#include "foundation/network/LogSettings.h"
#include "foundation/network/Logger.h"
#include "foundation/network/NetworkQueueManager.h"
#include "foundation/network/PinningPolicy.h"
#include "foundation/network/RequestMode.h"
#include "foundation/network/RequestTask.h"
#include "foundation/network/Requestable.h"
#include "foundation/network/Response.h"
#include "foundation/network/Session.h"
#include "foundation/network/Stub.h"
#include "foundation/network/TolvarNetworkError.h"
#include "platform/dispatch/DispatchQueue.h"

namespace platform {
template <typename Output, typename Failure> class AnyPublisher;
}
namespace foundation {
template <typename T> class Future;
}

namespace foundation::network {

class Authenticator;

namespace detail {
class ManagerSessionDelegate;
struct HeldRequest;
struct CancellableBox;
} // namespace detail

using RequestResult = Result<Response, TolvarNetworkError>;
using RequestCompletion = std::function<void(RequestResult)>;
using ProgressBlock = std::function<void(const Progress&)>;

// The HTTP client. A request described as data becomes one data, upload or download operation
// on one of two queues (the request queue for requiresAuth, the safe queue otherwise, five at a
// time each) over the manager's session; a stubbed request is answered without the network.
// Every request returns a Cancellable at once and calls its completion exactly once, on the
// completion queue it names (two exceptions: an upload or download whose request cannot be made
// completes before the call returns). Any HTTP answer with a body is a success, whatever its
// status: callers judge status codes.
//
// With an authenticator, a request that meets an expired token holds the request queue,
// starts one refresh and waits; the refresh's header fields are written into the waiting
// operations before the queue runs again. With optIntoCertificatePinning and a pinning policy,
// every new TLS connection is pinned.
//
// Made with std::make_shared (operations and refreshes hold it weakly). Subclasses add their
// own constructor and inherit the requests.
class NetworkManager : public std::enable_shared_from_this<NetworkManager>, public DataTaskOperationProtocol {
public:
    NetworkManager(SessionConfiguration configuration, std::optional<platform::DispatchQueue> rootQueue,
        std::shared_ptr<Logger> logger, std::shared_ptr<const LogSettings> logSettings,
        std::shared_ptr<Authenticator> authenticator = nullptr, std::optional<PinningPolicy> pinningPolicy = {});
    // The default session configuration, the operation queues' own threads, the system-log
    // logger and the default log settings; no authenticator, no pinning.
    NetworkManager();
    // Cancels the session's tasks; every request still waiting hears back (operations:
    // encodingFailed; requests held for a token refresh: requestCancelled).
    ~NetworkManager() override;
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    std::shared_ptr<Session> session() const;
    // Without a session every request fails (unknown), on its completion queue.
    void setSession(std::shared_ptr<Session> session);
    const std::optional<platform::DispatchQueue>& rootQueue() const { return rootQueue_; }
    std::shared_ptr<Authenticator> authenticator() const;
    void setAuthenticator(std::shared_ptr<Authenticator> authenticator);
    std::optional<PinningPolicy> pinningPolicy() const;
    void setPinningPolicy(std::optional<PinningPolicy> policy);
    // Applies to connections made afterwards.
    bool optIntoCertificatePinning() const;
    void setOptIntoCertificatePinning(bool optIn);
    std::shared_ptr<Logger> logger() const;
    void setLogger(std::shared_ptr<Logger> logger);
    std::shared_ptr<const LogSettings> logSettings() const;
    void setLogSettings(std::shared_ptr<const LogSettings> settings);
    NetworkQueueManager& networkQueueManager() { return networkQueueManager_; }

    // The main entry. The handle is the operation itself when the request became one at once,
    // else a CancellableWrapper.
    virtual std::shared_ptr<Cancellable> request(const Requestable& requestable,
        platform::DispatchQueue completionQueue, ProgressBlock progressBlock, RequestCompletion completion);
    // The body decoded as a T (NetworkManagerDecoding.h).
    template <typename T>
    std::shared_ptr<Cancellable> requestDecoded(const Requestable& requestable, platform::DispatchQueue completionQueue,
        ProgressBlock progressBlock, std::function<void(Result<T, TolvarNetworkError>)> completion);
    // A request from parts: the path is the whole URL.
    virtual std::shared_ptr<Cancellable> request(const std::string& path, HTTPMethod method,
        std::optional<std::vector<HTTPHeader>> headerFields, RequestTask task, RequestMode requestMode, Stub stub,
        platform::DispatchQueue completionQueue, ProgressBlock progressBlock, RequestCompletion completion);
    // Completes on the main queue (NetworkManagerDecoding.h).
    template <typename T>
    std::shared_ptr<Cancellable> requestDecoded(const std::string& path, HTTPMethod method,
        std::optional<std::vector<HTTPHeader>> headers, RequestTask task, RequestMode mode, Stub stub,
        ProgressBlock progressBlock, std::function<void(Result<T, TolvarNetworkError>)> completion);
    // Cancels every operation of both queues; each caller receives requestCancelled. Stubs
    // already scheduled and requests held for a token refresh go on.
    virtual void cancelAllRequests();

    // The same requests as futures, completed on the completion queue. Dropping the future
    // does not cancel the request.
    Future<RequestResult> requestAsyncAwait(
        const Requestable& requestable, platform::DispatchQueue completionQueue, ProgressBlock progressBlock = {});
    Future<RequestResult> requestAsyncAwait(const std::string& path, HTTPMethod method,
        std::optional<std::vector<HTTPHeader>> headers, RequestTask task, RequestMode mode, Stub stub,
        platform::DispatchQueue completionQueue, ProgressBlock progressBlock = {});
    // And as publishers: each subscriber starts its own request, receives the Response and
    // finished, or the failure, on the completion queue; cancelling the subscription cancels
    // the request. A publisher whose manager is gone starts nothing.
    platform::AnyPublisher<Response, TolvarNetworkError> requestPublisher(
        const Requestable& requestable, platform::DispatchQueue completionQueue, ProgressBlock progressBlock = {});
    platform::AnyPublisher<Response, TolvarNetworkError> requestPublisher(const std::string& path, HTTPMethod method,
        std::optional<std::vector<HTTPHeader>> headers, RequestTask task, RequestMode mode, Stub stub,
        platform::DispatchQueue completionQueue, ProgressBlock progressBlock = {});

    void operation(DataTaskOperation& started, const std::shared_ptr<SessionTask>& didStart) override;

private:
    friend class detail::ManagerSessionDelegate;

    // The manager's own main entry, which the decoding, future and publisher forms use even
    // when a subclass overrides request().
    std::shared_ptr<Cancellable> send(const Requestable& requestable, const platform::DispatchQueue& completionQueue,
        ProgressBlock progressBlock, RequestCompletion completion);
    bool holdForTokenRefresh(const Requestable& requestable, const platform::DispatchQueue& completionQueue,
        const ProgressBlock& progressBlock, RequestCompletion& completion,
        const std::shared_ptr<detail::CancellableBox>& box);
    void tokenRefreshFinished(
        const std::shared_ptr<detail::HeldRequest>& held, bool success, const std::vector<HTTPHeader>& headers);
    std::shared_ptr<Cancellable> perform(const Requestable& requestable, const platform::DispatchQueue& completionQueue,
        ProgressBlock progressBlock, RequestCompletion completion);
    std::shared_ptr<Cancellable> deliverStub(
        const Stub& stub, const platform::DispatchQueue& completionQueue, RequestCompletion completion);

    enum class Form { data, upload, download };
    struct Transfer {
        Form form = Form::data;
        std::optional<std::vector<std::uint8_t>> data;
        std::optional<std::filesystem::path> file;
        std::optional<HTTPHeader> multipartFormHeader;
    };
    std::shared_ptr<Cancellable> startOperation(const Requestable& requestable, Transfer transfer,
        const platform::DispatchQueue& completionQueue, ProgressBlock progressBlock, RequestCompletion completion);
    RequestResult createResponse(const URLRequest& request, DataTaskOperation& operation);
    void remove(DataTaskOperation& operation);
    std::shared_ptr<DataTaskOperation> operationFor(const SessionTask& task) const;

    ChallengeDisposition didReceiveServerTrustChallenge(ServerTrust& trust, const std::string& host);
    void didFinishCollectingMetrics(const SessionTask& task, const TaskMetrics& metrics);

    void log(
        LogLevel level, std::string message, std::source_location location = std::source_location::current()) const;
    // Whether an entry of the level would be kept: allowed by the settings and wanted by the logger.
    bool shouldLog(LogLevel level) const;
    void failWithoutSession(const platform::DispatchQueue& completionQueue, RequestCompletion completion) const;

    const std::optional<platform::DispatchQueue> rootQueue_;
    NetworkQueueManager networkQueueManager_;
    std::shared_ptr<detail::ManagerSessionDelegate> sessionDelegate_;

    mutable std::mutex mutex_; // over the fields below
    std::shared_ptr<Session> session_;
    std::shared_ptr<Authenticator> authenticator_;
    std::optional<PinningPolicy> pinningPolicy_;
    bool optIntoCertificatePinning_ = false;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<const LogSettings> logSettings_;
    std::vector<std::weak_ptr<detail::HeldRequest>> heldRequests_;

    // The task registry: the operation of each running session task.
    mutable std::shared_mutex taskToOperationLock_;
    std::unordered_map<std::uint64_t, std::weak_ptr<DataTaskOperation>> taskToOperation_;
};

} // namespace foundation::network
