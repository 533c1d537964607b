#include "foundation/network/NetworkManager.h"

#include <algorithm>

#include "foundation/future/Future.h"
#include "foundation/network/Authenticator.h"
#include "foundation/network/Endpoint.h"
#include "foundation/network/Log.h"
#include "foundation/network/MultipartUpload.h"
#include "foundation/network/OSLogger.h"
#include "foundation/network/ServerTrust.h"
#include "foundation/network/TolvarPublisher.h"
#include "foundation/network/URL.h"
#include "foundation/network/detail/Guarded.h"

namespace foundation::network {

namespace detail {

// The session's delegate: forwards to the manager until the manager goes.
class ManagerSessionDelegate final : public SessionDelegate {
public:
    explicit ManagerSessionDelegate(NetworkManager* manager)
        : manager_(manager)
    {
    }

    // Waits for a callback in progress; none starts afterwards.
    void detach()
    {
        std::unique_lock lock(mutex_);
        manager_ = nullptr;
    }

    ChallengeDisposition didReceiveServerTrustChallenge(ServerTrust& trust, const std::string& host) override
    {
        std::shared_lock lock(mutex_);
        if (!manager_)
            return ChallengeDisposition::performDefaultHandling;
        return manager_->didReceiveServerTrustChallenge(trust, host);
    }

    void didFinishCollectingMetrics(const SessionTask& task, const TaskMetrics& metrics) override
    {
        std::shared_lock lock(mutex_);
        if (manager_)
            manager_->didFinishCollectingMetrics(task, metrics);
    }

private:
    std::shared_mutex mutex_;
    NetworkManager* manager_;
};

// The caller's handle: the wrapper it was given, or the operation that stands for it now.
struct CancellableBox {
    explicit CancellableBox(std::shared_ptr<Cancellable> initial)
        : value(std::move(initial))
    {
    }
    std::shared_ptr<Cancellable> get() const
    {
        std::lock_guard lock(mutex);
        return value;
    }
    void set(std::shared_ptr<Cancellable> cancellable)
    {
        std::lock_guard lock(mutex);
        value = std::move(cancellable);
    }

    mutable std::mutex mutex;
    std::shared_ptr<Cancellable> value;
};

// A request that met an expired token and waits for the refresh. Its caller hears back exactly
// once: through the re-sent request, or here.
struct HeldRequest {
    HeldRequest(RequestableType requestable, platform::DispatchQueue completionQueue, ProgressBlock progressBlock,
        RequestCompletion completion, std::shared_ptr<CancellableBox> box)
        : requestable(std::move(requestable))
        , completionQueue(std::move(completionQueue))
        , progressBlock(std::move(progressBlock))
        , box(std::move(box))
        , completion_(std::move(completion))
    {
    }

    // A request dropped without an answer (its manager or its refresh went away) is cancelled.
    ~HeldRequest() { fail(TolvarNetworkError::requestCancelled()); }

    // The completion, once; empty afterwards.
    RequestCompletion take()
    {
        std::lock_guard lock(mutex_);
        return std::move(completion_);
    }

    void fail(TolvarNetworkError error)
    {
        if (auto completion = take()) {
            completionQueue.async([completion = std::move(completion), error = std::move(error)] {
                completion(RequestResult::failure(error));
            });
        }
    }

    const RequestableType requestable;
    const platform::DispatchQueue completionQueue;
    const ProgressBlock progressBlock;
    const std::shared_ptr<CancellableBox> box;

private:
    std::mutex mutex_;
    RequestCompletion completion_;
};

} // namespace detail

namespace {

// A request description as it stands now, to be sent later.
RequestableType snapshot(const Requestable& requestable)
{
    return RequestableType(requestable.baseURL(), requestable.path(), requestable.method(), requestable.task(),
        requestable.cachePolicy(), requestable.headerFields(), requestable.requestMode(), requestable.stub());
}

RequestableType fromParts(const std::string& path, HTTPMethod method, std::optional<std::vector<HTTPHeader>> headers,
    RequestTask task, RequestMode mode, Stub stub)
{
    return RequestableType("", path, method, std::move(task), URLRequest::CachePolicy::useProtocolCachePolicy,
        std::move(headers), mode, std::move(stub));
}

std::string endpointText(const Endpoint& endpoint)
{
    std::string text = "Endpoint(path: \"" + redactedURLText(endpoint.path())
        + "\", method: " + std::string(methodName(endpoint.method())) + ", headers: [";
    if (endpoint.httpHeaderFields()) {
        bool first = true;
        for (const auto& header : *endpoint.httpHeaderFields()) {
            text += (first ? "" : ", ") + header.name();
            first = false;
        }
    }
    return text + "])";
}

} // namespace

NetworkManager::NetworkManager(SessionConfiguration configuration, std::optional<platform::DispatchQueue> rootQueue,
    std::shared_ptr<Logger> logger, std::shared_ptr<const LogSettings> logSettings,
    std::shared_ptr<Authenticator> authenticator, std::optional<PinningPolicy> pinningPolicy)
    : rootQueue_(std::move(rootQueue))
    , sessionDelegate_(std::make_shared<detail::ManagerSessionDelegate>(this))
    , authenticator_(std::move(authenticator))
    , pinningPolicy_(std::move(pinningPolicy))
    , logger_(logger ? std::move(logger) : std::make_shared<OSLogger>())
    , logSettings_(logSettings ? std::move(logSettings) : LogSettings::defaultSettings())
{
    if (rootQueue_) {
        networkQueueManager_.networkRequestOperationQueue().setUnderlyingQueue(*rootQueue_);
        networkQueueManager_.safeNetworkRequestOperationQueue().setUnderlyingQueue(*rootQueue_);
    }
    session_ = Session::make(std::move(configuration), sessionDelegate_);
}

NetworkManager::NetworkManager()
    : NetworkManager(SessionConfiguration::defaultConfiguration(), std::nullopt, std::make_shared<OSLogger>(),
        LogSettings::defaultSettings())
{
}

NetworkManager::~NetworkManager()
{
    sessionDelegate_->detach();
    std::vector<std::weak_ptr<detail::HeldRequest>> held;
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        held.swap(heldRequests_);
        session = session_;
    }
    for (const auto& weak : held) {
        if (auto request = weak.lock())
            request->fail(TolvarNetworkError::requestCancelled());
    }
    // Operations waiting in a queue would otherwise never start and never answer.
    networkQueueManager_.networkRequestOperationQueue().cancelAllOperations();
    networkQueueManager_.safeNetworkRequestOperationQueue().cancelAllOperations();
    if (session)
        session->invalidateAndCancel();
}

std::shared_ptr<Session> NetworkManager::session() const
{
    return detail::copyUnder(mutex_, session_);
}

void NetworkManager::setSession(std::shared_ptr<Session> session)
{
    detail::assignUnder(mutex_, session_, std::move(session));
}

std::shared_ptr<Authenticator> NetworkManager::authenticator() const
{
    return detail::copyUnder(mutex_, authenticator_);
}

void NetworkManager::setAuthenticator(std::shared_ptr<Authenticator> authenticator)
{
    detail::assignUnder(mutex_, authenticator_, std::move(authenticator));
}

std::optional<PinningPolicy> NetworkManager::pinningPolicy() const
{
    return detail::copyUnder(mutex_, pinningPolicy_);
}

void NetworkManager::setPinningPolicy(std::optional<PinningPolicy> policy)
{
    detail::assignUnder(mutex_, pinningPolicy_, std::move(policy));
}

bool NetworkManager::optIntoCertificatePinning() const
{
    return detail::copyUnder(mutex_, optIntoCertificatePinning_);
}

void NetworkManager::setOptIntoCertificatePinning(bool optIn)
{
    detail::assignUnder(mutex_, optIntoCertificatePinning_, optIn);
}

std::shared_ptr<Logger> NetworkManager::logger() const
{
    return detail::copyUnder(mutex_, logger_);
}

void NetworkManager::setLogger(std::shared_ptr<Logger> logger)
{
    if (logger)
        detail::assignUnder(mutex_, logger_, std::move(logger));
}

std::shared_ptr<const LogSettings> NetworkManager::logSettings() const
{
    return detail::copyUnder(mutex_, logSettings_);
}

void NetworkManager::setLogSettings(std::shared_ptr<const LogSettings> settings)
{
    if (settings)
        detail::assignUnder(mutex_, logSettings_, std::move(settings));
}

bool NetworkManager::shouldLog(LogLevel level) const
{
    std::lock_guard lock(mutex_);
    return logSettings_->shouldAllowLogging() && logger_->wouldLog(level);
}

void NetworkManager::log(LogLevel level, std::string message, std::source_location location) const
{
    if (!shouldLog(level))
        return;
    Log::log(level, std::move(message), *logger(), "default", true, location);
}

void NetworkManager::failWithoutSession(
    const platform::DispatchQueue& completionQueue, RequestCompletion completion) const
{
    completionQueue.async([completion = std::move(completion)] {
        completion(RequestResult::failure(TolvarNetworkError::unknown(
            SessionError(SessionError::Code::unsupported, "The network manager has no session to send requests"))));
    });
}

// MARK: Requests

std::shared_ptr<Cancellable> NetworkManager::request(const Requestable& requestable,
    platform::DispatchQueue completionQueue, ProgressBlock progressBlock, RequestCompletion completion)
{
    return send(requestable, completionQueue, std::move(progressBlock), std::move(completion));
}

std::shared_ptr<Cancellable> NetworkManager::request(const std::string& path, HTTPMethod method,
    std::optional<std::vector<HTTPHeader>> headerFields, RequestTask task, RequestMode requestMode, Stub stub,
    platform::DispatchQueue completionQueue, ProgressBlock progressBlock, RequestCompletion completion)
{
    return send(fromParts(path, method, std::move(headerFields), std::move(task), requestMode, std::move(stub)),
        completionQueue, std::move(progressBlock), std::move(completion));
}

std::shared_ptr<Cancellable> NetworkManager::send(const Requestable& requestable,
    const platform::DispatchQueue& completionQueue, ProgressBlock progressBlock, RequestCompletion completion)
{
    auto box = std::make_shared<detail::CancellableBox>(std::make_shared<CancellableWrapper>());
    if (holdForTokenRefresh(requestable, completionQueue, progressBlock, completion, box))
        return box->get();
    auto cancellable = perform(requestable, completionQueue, std::move(progressBlock), std::move(completion));
    box->set(cancellable);
    return cancellable;
}

std::shared_ptr<Cancellable> NetworkManager::perform(const Requestable& requestable,
    const platform::DispatchQueue& completionQueue, ProgressBlock progressBlock, RequestCompletion completion)
{
    const Stub stub = requestable.stub();
    if (stub.answersRequests())
        return deliverStub(stub, completionQueue, std::move(completion));

    const RequestTask task = requestable.task();
    Transfer transfer;
    if (const auto* upload = task.as<RequestTask::UploadFile>()) {
        transfer.form = Form::upload;
        transfer.file = upload->file;
    } else if (const auto* upload = task.as<RequestTask::UploadData>()) {
        transfer.form = Form::upload;
        transfer.data = upload->data;
    } else if (task.as<RequestTask::Download>()) {
        transfer.form = Form::download;
    } else if (task.as<RequestTask::MultipartUpload>() || task.as<RequestTask::MultipartCompositeUpload>()) {
        const auto* plain = task.as<RequestTask::MultipartUpload>();
        MultipartUpload multipart(plain ? plain->parts : task.as<RequestTask::MultipartCompositeUpload>()->parts,
            MultipartUpload::makeBoundary());
        auto body = multipart.body();
        if (body.isFailure()) {
            // A body that cannot be made fails the upload before it returns, as a request
            // that cannot be mapped does.
            log(LogLevel::error, "Error mapping request for endpoint: " + endpointText(Endpoint(requestable)));
            completion(RequestResult::failure(body.error()));
            return std::make_shared<CancellableWrapper>();
        }
        transfer.form = Form::upload;
        transfer.data = std::move(body).value();
        transfer.multipartFormHeader = multipart.multipartFormHeader();
    }
    return startOperation(
        requestable, std::move(transfer), completionQueue, std::move(progressBlock), std::move(completion));
}

std::shared_ptr<Cancellable> NetworkManager::startOperation(const Requestable& requestable, Transfer transfer,
    const platform::DispatchQueue& completionQueue, ProgressBlock progressBlock, RequestCompletion completion)
{
    // The endpoint: a multipart upload carries its own content type and the protocol's cache
    // policy.
    std::optional<Endpoint> endpoint;
    if (transfer.multipartFormHeader) {
        const auto rebuilt = requestable.addingHeaders({*transfer.multipartFormHeader});
        endpoint.emplace(rebuilt.baseURL() + rebuilt.path(), rebuilt.method(), rebuilt.task(),
            URLRequest::CachePolicy::useProtocolCachePolicy, rebuilt.headerFields());
    } else {
        endpoint.emplace(requestable);
    }
    auto urlRequest = endpoint->urlRequest();
    if (urlRequest.isFailure()) {
        log(LogLevel::error, "Error mapping request for endpoint: " + endpointText(*endpoint));
        auto failure = RequestResult::failure(urlRequest.error());
        if (transfer.form == Form::data)
            completionQueue.async([completion = std::move(completion), failure] { completion(failure); });
        else
            completion(failure);
        return std::make_shared<CancellableWrapper>();
    }
    URLRequest madeRequest = std::move(urlRequest).value();

    const auto session = this->session();
    if (shouldLog(LogLevel::info)) {
        std::optional<std::vector<HTTPHeaderField>> additionalHeaders;
        if (session && !session->configuration().httpAdditionalHeaders.empty())
            additionalHeaders = session->configuration().httpAdditionalHeaders;
        log(LogLevel::info, logSettings()->requestLogText(madeRequest, additionalHeaders));
    }
    if (!session) {
        failWithoutSession(completionQueue, std::move(completion));
        return std::make_shared<CancellableWrapper>();
    }

    std::shared_ptr<DataTaskOperation> operation;
    switch (transfer.form) {
    case Form::data:
        operation = std::make_shared<DataTaskOperation>(session, madeRequest, completionQueue);
        break;
    case Form::upload:
        operation = std::make_shared<UploadTaskOperation>(
            std::move(transfer.data), std::move(transfer.file), session, madeRequest, completionQueue);
        break;
    case Form::download:
        operation = std::make_shared<DownloadTaskOperation>(
            requestable.task().as<RequestTask::Download>()->downloadLocation, session, madeRequest, completionQueue);
        break;
    }
    operation->setDelegate(weak_from_this());
    // Building the answer is short unless the response is to be logged (its text may show the
    // whole body): the operation may then finish on the network thread.
    operation->setFinishesOnNetworkThread(!shouldLog(LogLevel::info));
    // Uploads and downloads answer with the request as first made; a data request with its
    // request as it finally went out (a token refresh may have rewritten its headers).
    std::optional<URLRequest> answeredRequest;
    if (transfer.form != Form::data)
        answeredRequest = madeRequest;
    operation->setCompletionBlock([weak = weak_from_this(), weakOperation = std::weak_ptr(operation), completionQueue,
                                      completion = std::move(completion), answeredRequest]() mutable {
        // The completion moves to its queue: the caller's captures are released there, never on
        // the network thread that runs this block.
        auto self = weak.lock();
        auto finished = weakOperation.lock();
        if (!self || !finished) {
            completionQueue.async([completion = std::move(completion)] {
                completion(RequestResult::failure(TolvarNetworkError::encodingFailed()));
            });
            return;
        }
        auto result = self->createResponse(answeredRequest ? *answeredRequest : finished->request(), *finished);
        if (result.isSuccess() && self->shouldLog(LogLevel::info))
            self->log(LogLevel::info, self->logSettings()->responseLogText(result.value()));
        completionQueue.async(
            [completion = std::move(completion), result = std::move(result)] { completion(result); });
    });
    if (progressBlock)
        operation->setProgressBlock(std::move(progressBlock));
    networkQueueManager_.queue(requestable.requestMode()).addOperation(operation);
    return operation;
}

RequestResult NetworkManager::createResponse(const URLRequest& request, DataTaskOperation& operation)
{
    remove(operation);
    const auto settings = logSettings();
    if (operation.isCancelled()) {
        if (shouldLog(LogLevel::info))
            log(LogLevel::info, "Request: " + request.logDescription(*settings) + " is cancelled");
        return RequestResult::failure(TolvarNetworkError::requestCancelled());
    }
    auto outcome = operation.operationResponse();
    if (!outcome) {
        log(LogLevel::error, "Request: " + request.logDescription(*settings) + " cannot have nil response type");
        return RequestResult::failure(TolvarNetworkError::responseFailed());
    }
    if (outcome->error) {
        log(LogLevel::error, "Response Error: " + outcome->error->description());
        if (const auto* networkError = outcome->error->as<TolvarNetworkError>())
            return RequestResult::failure(*networkError);
        return RequestResult::failure(TolvarNetworkError::unknown(*outcome->error));
    }
    if (outcome->response && outcome->data) {
        const int statusCode = outcome->response->statusCode();
        return RequestResult::success(Response(
            statusCode, std::move(*outcome->data), request, std::move(outcome->response), operation.metrics()));
    }
    log(LogLevel::error, "Response cannot be invalid");
    return RequestResult::failure(TolvarNetworkError::invalidResponse());
}

std::shared_ptr<Cancellable> NetworkManager::deliverStub(
    const Stub& stub, const platform::DispatchQueue& completionQueue, RequestCompletion completion)
{
    if (!session()) {
        failWithoutSession(completionQueue, std::move(completion));
        return std::make_shared<CancellableWrapper>();
    }
    const double delay = stub.behavior.deliveryDelay().value_or(0);
    auto deliver = [response = stub.response, completion = std::move(completion)] { completion(response.outcome()); };
    if (delay > 0)
        completionQueue.asyncAfter(delay, std::move(deliver));
    else
        completionQueue.async(std::move(deliver));
    return std::make_shared<CancellableWrapper>();
}

void NetworkManager::cancelAllRequests()
{
    networkQueueManager_.networkRequestOperationQueue().cancelAllOperations();
    networkQueueManager_.safeNetworkRequestOperationQueue().cancelAllOperations();
}

// MARK: Token gate

bool NetworkManager::holdForTokenRefresh(const Requestable& requestable, const platform::DispatchQueue& completionQueue,
    const ProgressBlock& progressBlock, RequestCompletion& completion,
    const std::shared_ptr<detail::CancellableBox>& box)
{
    const auto authenticator = this->authenticator();
    if (!authenticator)
        return false;
    // Holding the queue and deciding to refresh are one step, so two requests that meet the
    // expired token together start one refresh.
    if (authenticator->tokenState() == AuthTokenState::tokenExpired
        && networkQueueManager_.suspendRequestsIfRunning()) {
        auto held = std::make_shared<detail::HeldRequest>(
            snapshot(requestable), completionQueue, progressBlock, std::move(completion), box);
        {
            std::lock_guard lock(mutex_);
            std::erase_if(heldRequests_, [](const auto& weak) { return weak.expired(); });
            heldRequests_.push_back(held);
        }
        authenticator->refreshToken([weak = weak_from_this(), held](bool success, std::vector<HTTPHeader> headers) {
            if (auto self = weak.lock())
                self->tokenRefreshFinished(held, success, headers);
            else
                held->fail(TolvarNetworkError::requestCancelled());
        });
        return true;
    }
    if (authenticator->tokenState() == AuthTokenState::tokenValid)
        networkQueueManager_.resumeRequests();
    return false;
}

void NetworkManager::tokenRefreshFinished(
    const std::shared_ptr<detail::HeldRequest>& held, bool success, const std::vector<HTTPHeader>& headers)
{
    std::vector<std::shared_ptr<DataTaskOperation>> waiting;
    if (success) {
        for (const auto& operation : networkQueueManager_.networkRequestOperationQueue().operations()) {
            auto dataOperation = std::dynamic_pointer_cast<DataTaskOperation>(operation);
            if (!dataOperation) {
                success = false;
                break;
            }
            waiting.push_back(std::move(dataOperation));
        }
    }
    if (!success) {
        log(LogLevel::error, "Token refresh was not successful");
        held->fail(TolvarNetworkError::tokenRefreshFailed());
        return;
    }
    for (const auto& operation : waiting) {
        for (const auto& header : headers)
            operation->setRequestValue(header.value(), header.name());
    }
    networkQueueManager_.resumeRequests();
    if (held->box->get()->isCancelled()) {
        held->fail(TolvarNetworkError::requestCancelled());
        return;
    }
    auto completion = held->take();
    if (!completion)
        return;
    held->box->set(perform(
        held->requestable.addingHeaders(headers), held->completionQueue, held->progressBlock, std::move(completion)));
}

// MARK: Task registry and session delegate

void NetworkManager::operation(DataTaskOperation& started, const std::shared_ptr<SessionTask>& didStart)
{
    auto shared = std::static_pointer_cast<DataTaskOperation>(started.shared_from_this());
    std::unique_lock lock(taskToOperationLock_);
    taskToOperation_[didStart->taskIdentifier()] = shared;
}

void NetworkManager::remove(DataTaskOperation& operation)
{
    std::unique_lock lock(taskToOperationLock_);
    const auto found = std::find_if(taskToOperation_.begin(), taskToOperation_.end(),
        [&](const auto& entry) { return entry.second.lock().get() == &operation; });
    if (found == taskToOperation_.end()) {
        lock.unlock();
        log(LogLevel::debug, "Task associated to operation doesn't exist");
        return;
    }
    taskToOperation_.erase(found);
}

std::shared_ptr<DataTaskOperation> NetworkManager::operationFor(const SessionTask& task) const
{
    std::shared_lock lock(taskToOperationLock_);
    const auto found = taskToOperation_.find(task.taskIdentifier());
    return found == taskToOperation_.end() ? nullptr : found->second.lock();
}

ChallengeDisposition NetworkManager::didReceiveServerTrustChallenge(ServerTrust& trust, const std::string& host)
{
    const auto policy = pinningPolicy();
    if (!optIntoCertificatePinning() || !policy)
        return ChallengeDisposition::performDefaultHandling;
    auto evaluation = policy->evaluate(trust, host);
    if (evaluation.isFailure()) {
        log(LogLevel::error,
            "Failed trust evaluation for the specified certificates and policies. Error "
                + evaluation.error().description());
        return ChallengeDisposition::cancelAuthenticationChallenge;
    }
    return ChallengeDisposition::useCredential;
}

void NetworkManager::didFinishCollectingMetrics(const SessionTask& task, const TaskMetrics& metrics)
{
    auto operation = operationFor(task);
    if (!operation || metrics.transactionMetrics.empty())
        return;
    operation->setMetrics(Metrics(metrics.transactionMetrics.front(), metrics.taskInterval));
}

// MARK: Futures and publishers

Future<RequestResult> NetworkManager::requestAsyncAwait(
    const Requestable& requestable, platform::DispatchQueue completionQueue, ProgressBlock progressBlock)
{
    Future<RequestResult> future;
    send(requestable, completionQueue, std::move(progressBlock),
        [future](RequestResult result) { future.complete(std::move(result)); });
    return future;
}

Future<RequestResult> NetworkManager::requestAsyncAwait(const std::string& path, HTTPMethod method,
    std::optional<std::vector<HTTPHeader>> headers, RequestTask task, RequestMode mode, Stub stub,
    platform::DispatchQueue completionQueue, ProgressBlock progressBlock)
{
    return requestAsyncAwait(fromParts(path, method, std::move(headers), std::move(task), mode, std::move(stub)),
        std::move(completionQueue), std::move(progressBlock));
}

namespace {

RequestCompletion sendingTo(const platform::AnySubscriber<Response, TolvarNetworkError>& subscriber)
{
    return [subscriber](RequestResult result) {
        if (result.isSuccess()) {
            subscriber->receiveValue(result.value());
            subscriber->receiveCompletion(platform::Completion<TolvarNetworkError>::finished());
        } else {
            subscriber->receiveCompletion(platform::Completion<TolvarNetworkError>::failure(result.error()));
        }
    };
}

} // namespace

platform::AnyPublisher<Response, TolvarNetworkError> NetworkManager::requestPublisher(
    const Requestable& requestable, platform::DispatchQueue completionQueue, ProgressBlock progressBlock)
{
    return TolvarPublisher([weak = weak_from_this(), requestable = snapshot(requestable), completionQueue,
                               progressBlock](const platform::AnySubscriber<Response, TolvarNetworkError>& subscriber)
                               -> std::shared_ptr<Cancellable> {
        auto self = weak.lock();
        if (!self)
            return nullptr;
        return self->send(requestable, completionQueue, progressBlock, sendingTo(subscriber));
    }).eraseToAnyPublisher();
}

platform::AnyPublisher<Response, TolvarNetworkError> NetworkManager::requestPublisher(const std::string& path,
    HTTPMethod method, std::optional<std::vector<HTTPHeader>> headers, RequestTask task, RequestMode mode, Stub stub,
    platform::DispatchQueue completionQueue, ProgressBlock progressBlock)
{
    return requestPublisher(fromParts(path, method, std::move(headers), std::move(task), mode, std::move(stub)),
        std::move(completionQueue), std::move(progressBlock));
}

} // namespace foundation::network
