// The session's network thread: tasks started, cancelled and completed, libcurl's multi handle driven
// and the time limits kept.
#include "foundation/network/detail/SessionEngine.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include <openssl/crypto.h>
#include <unistd.h>

#include "platform/support/ThreadName.h"

namespace foundation::network::detail {

namespace {

constexpr std::size_t maximumPooledHandles = 16;
constexpr long maximumCachedConnections = 16;

SessionError errorOf(CURLcode code, const char* message)
{
    using Code = SessionError::Code;
    Code kind = Code::transport;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        kind = Code::timedOut;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        kind = Code::cannotConnect;
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        kind = Code::serverTrustFailed;
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        kind = Code::tooManyRedirects;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        kind = Code::unsupported;
        break;
    case CURLE_FILESIZE_EXCEEDED:
        kind = Code::dataLengthExceedsMaximum;
        break;
    default:
        break;
    }
    return SessionError(kind, message && *message ? std::string(message) : std::string(curl_easy_strerror(code)));
}

void initialiseCurlOnce()
{
    static const bool initialised = [] {
        // libcurl sets OpenSSL up as it is set up itself: OpenSSL is first told to keep its state
        // until the process is gone (CryptoLibrary.h), whichever of the two is loaded first.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }();
    (void)initialised;
}

} // namespace

SessionError cancelledError()
{
    return SessionError(SessionError::Code::cancelled, "cancelled");
}

SessionError fileError(const std::string& what, int error)
{
    return SessionError(SessionError::Code::fileError, what + ": " + std::strerror(error));
}

template <typename F> void SessionEngine::post(F change)
{
    CURLM* multi = nullptr;
    {
        std::lock_guard lock(mutex_);
        change();
        multi = multi_;
    }
    if (multi)
        curl_multi_wakeup(multi);
}

SessionEngine::SessionEngine(SessionConfiguration configuration, std::shared_ptr<SessionDelegate> delegate,
    platform::DispatchQueue delegateQueue)
    : configuration_(std::move(configuration))
    , delegateQueue_(std::move(delegateQueue))
    , delegate_(std::move(delegate))
{
}

SessionEngine::~SessionEngine()
{
    for (CURL* easy : pool_)
        curl_easy_cleanup(easy);
    if (multi_)
        curl_multi_cleanup(multi_);
    if (share_)
        curl_share_cleanup(share_);
}

void SessionEngine::stopAndJoin()
{
    post([&] { stopping_ = true; });
    std::thread thread;
    {
        std::lock_guard lock(runMutex_);
        stopped_ = true;
        thread = std::move(thread_);
    }
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach(); // the thread holds the engine until it returns
    else
        thread.join();
}

void SessionEngine::invalidate()
{
    post([&] {
        invalidated_ = true;
        delegate_.reset();
        cancelAll_ = true;
    });
}

// False once the network thread has ended (or could not be started).
bool SessionEngine::start(std::shared_ptr<SessionTask> task)
{
    if (!ensureRunning())
        return false;
    bool accepted = false;
    post([&] {
        accepted = !exited_;
        if (accepted)
            starts_.push_back(std::move(task));
    });
    return accepted;
}

void SessionEngine::cancel(std::uint64_t identifier)
{
    post([&] { cancels_.push_back(identifier); });
}

std::shared_ptr<SessionDelegate> SessionEngine::delegate() const
{
    std::lock_guard lock(mutex_);
    return delegate_;
}

// Completes a task: metrics first, then its handler, on the delegate queue or, when the
// task asks for it, here on the network thread. Otherwise the network thread only moves
// bytes; what callers do with an answer never holds it up.
void SessionEngine::complete(const std::shared_ptr<SessionTask>& task, std::optional<Bytes> data,
    std::optional<std::filesystem::path> location, std::optional<HTTPURLResponse> response,
    std::optional<AnyError> error, std::optional<TaskMetrics> metrics)
{
    if (!task->markCompleted())
        return;
    if (task->delivery() == SessionTask::Delivery::networkThread) {
        deliver(
            delegate(), *task, std::move(data), std::move(location), std::move(response), std::move(error), metrics);
        return;
    }
    delegateQueue_.async(
        [weak = weak_from_this(), task, data = std::move(data), location = std::move(location),
            response = std::move(response), error = std::move(error), metrics = std::move(metrics)]() mutable {
            const auto self = weak.lock();
            deliver(self ? self->delegate() : nullptr, *task, std::move(data), std::move(location), std::move(response),
                std::move(error), metrics);
        });
}

void SessionEngine::deliver(const std::shared_ptr<SessionDelegate>& delegate, SessionTask& task,
    std::optional<Bytes> data, std::optional<std::filesystem::path> location, std::optional<HTTPURLResponse> response,
    std::optional<AnyError> error, const std::optional<TaskMetrics>& metrics)
{
    if (metrics && delegate)
        delegate->didFinishCollectingMetrics(task, *metrics);
    task.deliver(std::move(data), location, std::move(response), std::move(error));
    if (location) {
        std::error_code ignored;
        std::filesystem::remove(*location, ignored);
    }
}

// The network thread and libcurl's handles are made for the first transfer: a session that
// sends nothing (a start showing a package before its first request) loads no libcurl
// (cmake/Curl.symbols) and runs no thread.
bool SessionEngine::ensureRunning()
{
    std::lock_guard lock(runMutex_);
    if (stopped_)
        return false;
    if (setUp_)
        return running_;
    setUp_ = true;
    initialiseCurlOnce();
    CURLM* multi = curl_multi_init();
    CURLSH* share = curl_share_init();
    {
        std::lock_guard stateLock(mutex_);
        multi_ = multi;
        share_ = share;
    }
    if (!multi || !share)
        return false;
    // Room for an idle connection per operation a network manager runs at once (two queues
    // of five), whatever the number of transfers at the moment one ends.
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(maximumCachedConnections));
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    try {
        thread_ = std::thread([self = shared_from_this()] {
            platform::nameThisThread("vitrane-network");
            self->run();
        });
    } catch (const std::system_error&) {
        return false;
    }
    running_ = true;
    return true;
}

void SessionEngine::run()
{
    for (;;) {
        std::vector<std::shared_ptr<SessionTask>> starts;
        std::vector<std::uint64_t> cancels;
        bool stop = false;
        bool cancelAll = false;
        bool invalidated = false;
        {
            std::lock_guard lock(mutex_);
            starts.swap(starts_);
            cancels.swap(cancels_);
            stop = stopping_;
            cancelAll = std::exchange(cancelAll_, false);
            invalidated = invalidated_;
        }
        for (auto& task : starts) {
            if (stop || invalidated)
                complete(task, std::nullopt, std::nullopt, std::nullopt, AnyError(cancelledError()), std::nullopt);
            else
                begin(std::move(task));
        }
        for (const auto identifier : cancels)
            cancelTransfer(identifier);
        if (stop || cancelAll) {
            std::vector<std::uint64_t> all;
            for (const auto& [identifier, transfer] : transfers_)
                all.push_back(identifier);
            for (const auto identifier : all)
                cancelTransfer(identifier);
        }
        if (stop) {
            std::vector<std::shared_ptr<SessionTask>> late;
            {
                std::lock_guard lock(mutex_);
                exited_ = true;
                late.swap(starts_);
            }
            for (auto& task : late)
                complete(task, std::nullopt, std::nullopt, std::nullopt, AnyError(cancelledError()), std::nullopt);
            break;
        }
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            if (transfer)
                finish(*transfer, message->data.result);
        }
        curl_multi_poll(multi_, nullptr, 0, enforceTimeLimits(), nullptr);
    }
}

// Ends the transfers that stalled too long or passed their deadline; returns how long the
// network thread may wait (milliseconds) before the next limit can be reached.
int SessionEngine::enforceTimeLimits()
{
    using namespace std::chrono;
    const auto now = steady_clock::now();
    auto next = now + seconds(1);
    std::vector<std::pair<Transfer*, SessionError>> expired;
    for (const auto& [identifier, transfer] : transfers_) {
        const auto stallEnd = transfer->lastActivity + transfer->stallLimit;
        if (transfer->deadline && now >= *transfer->deadline)
            expired.emplace_back(
                transfer.get(), SessionError(SessionError::Code::timedOut, "the transfer passed its deadline"));
        else if (now >= stallEnd)
            expired.emplace_back(transfer.get(), SessionError(SessionError::Code::timedOut, "the request timed out"));
        next = std::min(next, stallEnd);
        if (transfer->deadline)
            next = std::min(next, *transfer->deadline);
    }
    for (auto& [transfer, error] : expired) {
        transfer->localError = std::move(error);
        finish(*transfer, CURLE_OPERATION_TIMEDOUT);
    }
    if (!expired.empty())
        return 0;
    return static_cast<int>(std::clamp<std::int64_t>(duration_cast<milliseconds>(next - now).count() + 1, 1, 1000));
}

CURL* SessionEngine::takeHandle()
{
    if (pool_.empty())
        return curl_easy_init();
    CURL* easy = pool_.back();
    pool_.pop_back();
    return easy;
}

void SessionEngine::returnHandle(CURL* easy)
{
    curl_multi_remove_handle(multi_, easy);
    if (pool_.size() < maximumPooledHandles) {
        curl_easy_reset(easy);
        pool_.push_back(easy);
    } else {
        curl_easy_cleanup(easy);
    }
}

void SessionEngine::begin(std::shared_ptr<SessionTask> task)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->engine = this;
    transfer->progressHandler = task->progressHandler();
    transfer->task = std::move(task);
    transfer->easy = takeHandle();
    std::optional<SessionError> failure;
    if (!transfer->easy)
        failure = SessionError(SessionError::Code::transport, "the transfer could not be set up");
    else
        failure = configure(*transfer);
    if (!failure && curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK)
        failure = SessionError(SessionError::Code::transport, "the transfer could not be started");
    if (failure) {
        if (transfer->easy)
            returnHandle(transfer->easy);
        discardDownload(*transfer);
        complete(transfer->task, std::nullopt, std::nullopt, std::nullopt, AnyError(*failure), std::nullopt);
        return;
    }
    const auto identifier = transfer->task->taskIdentifier();
    transfers_.emplace(identifier, std::move(transfer));
}

void SessionEngine::discardDownload(Transfer& transfer)
{
    if (transfer.downloadFd >= 0) {
        ::close(transfer.downloadFd);
        transfer.downloadFd = -1;
    }
    if (!transfer.downloadPath.empty()) {
        std::error_code ignored;
        std::filesystem::remove(transfer.downloadPath, ignored);
        transfer.downloadPath.clear();
    }
}

void SessionEngine::cancelTransfer(std::uint64_t identifier)
{
    auto found = transfers_.find(identifier);
    if (found == transfers_.end())
        return;
    auto transfer = std::move(found->second);
    transfers_.erase(found);
    returnHandle(transfer->easy);
    discardDownload(*transfer);
    complete(transfer->task, std::nullopt, std::nullopt, std::nullopt, AnyError(cancelledError()), std::nullopt);
}

void SessionEngine::finish(Transfer& finished, CURLcode result)
{
    auto found = transfers_.find(finished.task->taskIdentifier());
    if (found == transfers_.end())
        return;
    auto transfer = std::move(found->second);
    transfers_.erase(found);
    CURL* easy = transfer->easy;

    char* effectiveURL = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effectiveURL);
    // The request's own URL unless a redirect led elsewhere (no parse for the usual case).
    const auto& requestURL = transfer->task->originalRequest().url();
    auto response = transfer->headerParser.response(
        effectiveURL && (!requestURL || requestURL->absoluteString() != effectiveURL) ? URL::fromString(effectiveURL)
                                                                                      : requestURL);
    std::optional<AnyError> error;
    if (transfer->localError)
        error = AnyError(*transfer->localError);
    else if (result != CURLE_OK)
        error = AnyError(errorOf(result, transfer->errorBuffer));
    std::optional<TaskMetrics> metrics;
    if (!error)
        metrics = metricsOf(*transfer);
    returnHandle(easy);

    std::optional<Bytes> data;
    std::optional<std::filesystem::path> location;
    if (!error && transfer->task->kind() == SessionTask::Kind::download) {
        if (::close(std::exchange(transfer->downloadFd, -1)) != 0)
            error = AnyError(fileError("cannot write the download", errno));
        else
            location = std::exchange(transfer->downloadPath, {});
    } else if (!error) {
        data = std::move(transfer->received);
    }
    discardDownload(*transfer);
    complete(transfer->task, std::move(data), std::move(location), std::move(response), std::move(error),
        std::move(metrics));
}

} // namespace foundation::network::detail
