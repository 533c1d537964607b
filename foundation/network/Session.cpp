// The HTTP client's session: libcurl transfers with their tasks, progress, server trust and metrics.
#include "foundation/network/Session.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>
#include <unordered_map>

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/network/HTTPHeader.h"
#include "foundation/network/ServerTrust.h"
#include "platform/support/FileSystemSpace.h"
#include "platform/support/ThreadName.h"

namespace foundation::network {

using Bytes = SessionTask::Bytes;

struct SessionTask::Body {
    std::optional<Bytes> data;
    std::optional<std::filesystem::path> file;
};

double Progress::fractionCompleted() const
{
    if (totalUnitCount <= 0)
        return 0;
    return std::clamp(static_cast<double>(completedUnitCount) / static_cast<double>(totalUnitCount), 0.0, 1.0);
}

ChallengeDisposition SessionDelegate::didReceiveServerTrustChallenge(ServerTrust&, const std::string&)
{
    return ChallengeDisposition::performDefaultHandling;
}

void SessionDelegate::didFinishCollectingMetrics(const SessionTask&, const TaskMetrics&)
{
}

namespace detail {

namespace {

constexpr std::size_t maximumPooledHandles = 16;
constexpr long maximumCachedConnections = 16;
constexpr long receiveBufferSize = 256 * 1024;
constexpr const char* userAgent = "VitraneApp TolvarNetwork";

SessionError cancelledError()
{
    return SessionError(SessionError::Code::cancelled, "cancelled");
}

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

SessionError fileError(const std::string& what, int error)
{
    return SessionError(SessionError::Code::fileError, what + ": " + std::strerror(error));
}

SessionError bodyTooLarge(std::int64_t maximum)
{
    return SessionError(SessionError::Code::dataLengthExceedsMaximum,
        "the response body is longer than " + std::to_string(maximum) + " bytes");
}

SessionError downloadTooLarge(std::int64_t maximum, std::optional<std::int64_t> announced = std::nullopt)
{
    std::string text = "the download ";
    if (announced)
        text += "announces " + std::to_string(*announced) + " bytes, ";
    text += "more than the " + std::to_string(maximum) + " bytes a download may have";
    return SessionError(SessionError::Code::dataLengthExceedsMaximum, std::move(text));
}

// Whether a header line is the empty line that ends a header block.
bool endsHeaderBlock(std::string_view line)
{
    return line == "\r\n" || line == "\n";
}

// The length an answer announces for its body: its one Content-Length, unless the body comes in
// chunks (which the length does not describe).
std::optional<std::int64_t> announcedLength(const HTTPURLResponse& response)
{
    if (response.value("Transfer-Encoding"))
        return std::nullopt;
    const auto field = response.value("Content-Length");
    if (!field)
        return std::nullopt;
    std::int64_t length = -1;
    const auto* end = field->data() + field->size();
    const auto [stop, error] = std::from_chars(field->data(), end, length);
    if (error != std::errc() || stop != end || length < 0)
        return std::nullopt;
    return length;
}

// The host part of a URL, without the brackets of an IPv6 address.
std::string hostOf(const char* url)
{
    std::string host;
    if (!url)
        return host;
    CURLU* parsed = curl_url();
    char* part = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = part;
        curl_free(part);
    }
    curl_url_cleanup(parsed);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return host;
}

// What a TLS connection checks its server against: owned by the connection's SSL_CTX.
struct TrustContext {
    std::shared_ptr<SessionDelegate> delegate;
    std::string host;
};

void freeTrustContext(void*, void* pointer, CRYPTO_EX_DATA*, int, long, void*)
{
    delete static_cast<TrustContext*>(pointer);
}

int trustContextIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, freeTrustContext);
    return index;
}

// Replaces OpenSSL's chain verification for one handshake: the session's delegate decides.
int verifyServerChain(X509_STORE_CTX* context, void* argument)
{
    auto* trustContext = static_cast<TrustContext*>(argument);
    auto disposition = ChallengeDisposition::performDefaultHandling;
    // libcurl names a failed handshake by the oldest error queued on the thread: whatever the
    // checks queue must not hide that the verification failed.
    ERR_set_mark();
    try {
        if (trustContext && trustContext->delegate) {
            if (auto trust = ServerTrust::fromStoreContext(context))
                disposition = trustContext->delegate->didReceiveServerTrustChallenge(*trust, trustContext->host);
        }
    } catch (...) {
        disposition = ChallengeDisposition::cancelAuthenticationChallenge;
    }
    int accepted = 0;
    switch (disposition) {
    case ChallengeDisposition::performDefaultHandling:
        accepted = X509_verify_cert(context) == 1 ? 1 : 0;
        break;
    case ChallengeDisposition::useCredential:
        X509_STORE_CTX_set_error(context, X509_V_OK);
        accepted = 1;
        break;
    case ChallengeDisposition::cancelAuthenticationChallenge:
        X509_STORE_CTX_set_error(context, X509_V_ERR_APPLICATION_VERIFICATION);
        break;
    }
    ERR_pop_to_mark();
    return accepted;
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

// One transfer on the network thread.
struct Transfer {
    SessionEngine* engine = nullptr;
    std::shared_ptr<SessionTask> task;
    SessionTask::ProgressHandler progressHandler;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HTTPHeaderParser headerParser;
    Bytes received;
    int uploadFd = -1;
    int downloadFd = -1;
    std::filesystem::path downloadPath;
    std::optional<SessionError> localError;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool sendsBody = false;
    std::optional<Progress> lastProgress;
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
    // The stall limit counts from the last byte that came or went; the deadline from the start.
    std::chrono::steady_clock::time_point lastActivity = startedAt;
    std::chrono::steady_clock::duration stallLimit = std::chrono::seconds(60);
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::int64_t maximumBodySize = 0; // 0: not kept in memory
    // Downloads: the bytes written to the file so far.
    std::int64_t written = 0;

    ~Transfer()
    {
        curl_slist_free_all(headers);
        if (uploadFd >= 0)
            ::close(uploadFd);
        if (downloadFd >= 0)
            ::close(downloadFd);
    }
};

class SessionEngine : public std::enable_shared_from_this<SessionEngine> {
public:
    SessionEngine(SessionConfiguration configuration, std::shared_ptr<SessionDelegate> delegate,
        platform::DispatchQueue delegateQueue)
        : configuration_(std::move(configuration))
        , delegateQueue_(std::move(delegateQueue))
        , delegate_(std::move(delegate))
    {
    }

    ~SessionEngine()
    {
        for (CURL* easy : pool_)
            curl_easy_cleanup(easy);
        if (multi_)
            curl_multi_cleanup(multi_);
        if (share_)
            curl_share_cleanup(share_);
    }

    void stopAndJoin()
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

    void invalidate()
    {
        post([&] {
            invalidated_ = true;
            delegate_.reset();
            cancelAll_ = true;
        });
    }

    // False once the network thread has ended (or could not be started).
    bool start(std::shared_ptr<SessionTask> task)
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

    void cancel(std::uint64_t identifier)
    {
        post([&] { cancels_.push_back(identifier); });
    }

    std::shared_ptr<SessionDelegate> delegate() const
    {
        std::lock_guard lock(mutex_);
        return delegate_;
    }

    // Completes a task: metrics first, then its handler, on the delegate queue or, when the
    // task asks for it, here on the network thread. Otherwise the network thread only moves
    // bytes; what callers do with an answer never holds it up.
    void complete(const std::shared_ptr<SessionTask>& task, std::optional<Bytes> data,
        std::optional<std::filesystem::path> location, std::optional<HTTPURLResponse> response,
        std::optional<AnyError> error, std::optional<TaskMetrics> metrics)
    {
        if (!task->markCompleted())
            return;
        if (task->delivery() == SessionTask::Delivery::networkThread) {
            deliver(delegate(), *task, std::move(data), std::move(location), std::move(response), std::move(error),
                metrics);
            return;
        }
        delegateQueue_.async(
            [weak = weak_from_this(), task, data = std::move(data), location = std::move(location),
                response = std::move(response), error = std::move(error), metrics = std::move(metrics)]() mutable {
                const auto self = weak.lock();
                deliver(self ? self->delegate() : nullptr, *task, std::move(data), std::move(location),
                    std::move(response), std::move(error), metrics);
            });
    }

private:
    static void deliver(const std::shared_ptr<SessionDelegate>& delegate, SessionTask& task, std::optional<Bytes> data,
        std::optional<std::filesystem::path> location, std::optional<HTTPURLResponse> response,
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
    bool ensureRunning()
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

    template <typename F> void post(F change)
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

    void run()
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
    int enforceTimeLimits()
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
                expired.emplace_back(
                    transfer.get(), SessionError(SessionError::Code::timedOut, "the request timed out"));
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

    CURL* takeHandle()
    {
        if (pool_.empty())
            return curl_easy_init();
        CURL* easy = pool_.back();
        pool_.pop_back();
        return easy;
    }

    void returnHandle(CURL* easy)
    {
        curl_multi_remove_handle(multi_, easy);
        if (pool_.size() < maximumPooledHandles) {
            curl_easy_reset(easy);
            pool_.push_back(easy);
        } else {
            curl_easy_cleanup(easy);
        }
    }

    void begin(std::shared_ptr<SessionTask> task)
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

    std::optional<SessionError> configure(Transfer& transfer)
    {
        const SessionTask& task = *transfer.task;
        const URLRequest& request = task.originalRequest();
        CURL* easy = transfer.easy;
        if (!request.url())
            return SessionError(SessionError::Code::unsupported, "the request has no URL");
        const std::string& url = request.url()->absoluteString();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(configuration_.maximumRedirects));
        // The share's cookie jar keeps the cookies of all the session's tasks (in memory).
        curl_easy_setopt(easy, CURLOPT_SHARE, share_);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent);
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, receiveBufferSize);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &SessionEngine::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &SessionEngine::onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        if (transfer.progressHandler) {
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &SessionEngine::onProgress);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
        }

        // The request's time-out is how long the transfer may stall, as on the platform the
        // design comes from, so a long download is never cut off while data flows. The network
        // thread measures it from the last byte (libcurl's low-speed check averages over seconds
        // and fires late); the resource deadline ends a transfer that trickles.
        const double requested = configuration_.timeoutIntervalForRequest > 0 ? configuration_.timeoutIntervalForRequest
                                                                              : request.timeoutInterval();
        const double timeout = std::min(requested > 0 ? requested : 60, 86400.0);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
        transfer.stallLimit
            = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeout));
        const bool download = task.kind() == SessionTask::Kind::download;
        const double resource
            = download ? configuration_.timeoutIntervalForDownload : configuration_.timeoutIntervalForResource;
        if (resource > 0)
            transfer.deadline = transfer.startedAt
                + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(std::min(resource, 86400.0 * 365)));
        // A download that only trickles ends long before its deadline (libcurl measures the rate
        // over the last seconds and ends the transfer with CURLE_OPERATION_TIMEDOUT).
        if (download && configuration_.lowSpeedLimitForDownload > 0 && configuration_.lowSpeedTimeForDownload > 0) {
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT,
                static_cast<long>(std::min<std::int64_t>(configuration_.lowSpeedLimitForDownload, LONG_MAX)));
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, configuration_.lowSpeedTimeForDownload);
        }
        if (!download && configuration_.maximumBodySize > 0) {
            transfer.maximumBodySize = configuration_.maximumBodySize;
            // An announced length past the maximum is refused before the body (a HEAD answer
            // announces a body it does not send).
            if (request.httpMethod().value_or("GET") != "HEAD")
                curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maximumBodySize));
        }

        if (auto failure = configureTrust(transfer))
            return failure;
        if (auto failure = configureMethodAndBody(transfer))
            return failure;
        configureHeaders(transfer);
        if (task.kind() == SessionTask::Kind::download)
            return openDownload(transfer);
        return std::nullopt;
    }

    std::optional<SessionError> configureTrust(Transfer& transfer)
    {
        CURL* easy = transfer.easy;
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // Every new connection goes through the delegate's check: no resumed TLS session
        // skips it.
        curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
        if (!configuration_.trustedRootCertificatesPEM.empty()) {
            curl_blob roots{const_cast<char*>(configuration_.trustedRootCertificatesPEM.data()),
                configuration_.trustedRootCertificatesPEM.size(), CURL_BLOB_COPY};
            curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &roots);
        }
        const bool secure = transfer.task->originalRequest().url()->absoluteString().starts_with("https:");
        if (curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &SessionEngine::onSSLContext) != CURLE_OK && secure) {
            // Never send a request whose server could not be checked as the owner asked.
            return SessionError(SessionError::Code::unsupported, "TLS certificate checks are not available");
        }
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &transfer);
        return std::nullopt;
    }

    std::optional<SessionError> configureMethodAndBody(Transfer& transfer)
    {
        const SessionTask& task = *transfer.task;
        const URLRequest& request = task.originalRequest();
        CURL* easy = transfer.easy;
        const std::string method = request.httpMethod().value_or("GET");

        const Bytes* bytes = nullptr;
        if (task.kind() == SessionTask::Kind::upload) {
            if (task.body_->file) {
                const int fd = ::open(task.body_->file->c_str(), O_RDONLY | O_CLOEXEC);
                struct stat status { };
                if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
                    const int error = fd < 0 ? errno : EINVAL;
                    if (fd >= 0)
                        ::close(fd);
                    return fileError("cannot read " + task.body_->file->string(), error);
                }
                transfer.uploadFd = fd;
                transfer.sendsBody = true;
                curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
                curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(status.st_size));
                curl_easy_setopt(easy, CURLOPT_READFUNCTION, &SessionEngine::onRead);
                curl_easy_setopt(easy, CURLOPT_READDATA, &transfer);
                if (method != "PUT")
                    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
                return std::nullopt;
            }
            bytes = task.body_->data ? &*task.body_->data : nullptr;
        } else if (request.httpBody()) {
            bytes = &*request.httpBody();
        }

        if (bytes) {
            transfer.sendsBody = true;
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes->size()));
            curl_easy_setopt(
                easy, CURLOPT_POSTFIELDS, bytes->empty() ? "" : reinterpret_cast<const char*>(bytes->data()));
            if (method != "POST")
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        } else if (method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
        } else {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        return std::nullopt;
    }

    void configureHeaders(Transfer& transfer)
    {
        const URLRequest& request = transfer.task->originalRequest();
        const auto add = [&](const std::string& name, const std::string& value) {
            // "Name;" is libcurl's way to send a field with an empty value.
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            if (curl_slist* list = curl_slist_append(transfer.headers, line.c_str()))
                transfer.headers = list;
        };
        for (const auto& field : request.allHTTPHeaderFields())
            add(field.name, field.value);
        for (const auto& field : configuration_.httpAdditionalHeaders) {
            if (!request.value(field.name) && isValidHeaderField(field.name, field.value))
                add(field.name, field.value);
        }
        if (!request.value("Expect")) {
            // The body goes out at once, as the platform does; no 100-continue round trip.
            if (curl_slist* list = curl_slist_append(transfer.headers, "Expect:"))
                transfer.headers = list;
        }
        curl_easy_setopt(transfer.easy, CURLOPT_HTTPHEADER, transfer.headers);
    }

    std::optional<SessionError> openDownload(Transfer& transfer)
    {
        std::vector<std::filesystem::path> folders;
        if (!transfer.task->downloadDirectory_.empty())
            folders.push_back(transfer.task->downloadDirectory_);
        if (!configuration_.temporaryDirectory.empty())
            folders.push_back(configuration_.temporaryDirectory);
        std::error_code ignored;
        folders.push_back(std::filesystem::temp_directory_path(ignored));
        int lastError = ENOENT;
        for (const auto& folder : folders) {
            std::string pattern = (folder / (std::string(Session::partialDownloadPrefix) + "XXXXXX")).string();
            const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (fd >= 0) {
                transfer.downloadFd = fd;
                transfer.downloadPath = pattern;
                return std::nullopt;
            }
            lastError = errno;
        }
        return fileError("cannot create a temporary file for the download", lastError);
    }

    static void discardDownload(Transfer& transfer)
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

    void cancelTransfer(std::uint64_t identifier)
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

    void finish(Transfer& finished, CURLcode result)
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
            effectiveURL && (!requestURL || requestURL->absoluteString() != effectiveURL)
                ? URL::fromString(effectiveURL)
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

    TaskMetrics metricsOf(const Transfer& transfer) const
    {
        CURL* easy = transfer.easy;
        const auto seconds = [&](CURLINFO info) -> double {
            curl_off_t microseconds = 0;
            curl_easy_getinfo(easy, info, &microseconds);
            return static_cast<double>(microseconds) / 1e6;
        };
        long connects = 0;
        curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
        const double lookup = seconds(CURLINFO_NAMELOOKUP_TIME_T);
        const double connect = seconds(CURLINFO_CONNECT_TIME_T);
        const double secure = seconds(CURLINFO_APPCONNECT_TIME_T);
        const double requestStart = seconds(CURLINFO_PRETRANSFER_TIME_T);
        const double responseStart = seconds(CURLINFO_STARTTRANSFER_TIME_T);
        const double total = seconds(CURLINFO_TOTAL_TIME_T);

        TransactionMetrics transaction;
        // A reused connection had no lookup and no connect of its own.
        if (connects > 0) {
            transaction.domainLookupStart = 0;
            transaction.domainLookupEnd = lookup;
            transaction.connectStart = lookup;
            transaction.connectEnd = secure > 0 ? secure : connect;
            if (secure > 0) {
                transaction.secureConnectionStart = connect;
                transaction.secureConnectionEnd = secure;
            }
        }
        transaction.requestStart = requestStart;
        // libcurl does not report when the body was sent; the upload's own pace tells.
        double requestEnd = requestStart;
        if (transfer.sendsBody) {
            curl_off_t uploaded = 0;
            curl_off_t speed = 0;
            curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
            curl_easy_getinfo(easy, CURLINFO_SPEED_UPLOAD_T, &speed);
            if (speed > 0)
                requestEnd = std::min(total, requestStart + static_cast<double>(uploaded) / static_cast<double>(speed));
        }
        transaction.requestEnd = requestEnd;
        transaction.responseStart = responseStart;
        transaction.responseEnd = total;

        TaskMetrics metrics;
        metrics.transactionMetrics.push_back(transaction);
        metrics.taskInterval
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - transfer.startedAt).count();
        return metrics;
    }

    static size_t onHeader(char* buffer, size_t size, size_t count, void* context)
    {
        auto* transfer = static_cast<Transfer*>(context);
        const std::string_view line(buffer, size * count);
        transfer->lastActivity = std::chrono::steady_clock::now();
        transfer->headerParser.addLine(line);
        // A download is refused by its announced length before its first byte is written.
        if (transfer->downloadFd >= 0 && endsHeaderBlock(line)) {
            if (auto refusal = transfer->engine->refusedDownload(*transfer)) {
                transfer->localError = std::move(refusal);
                return 0;
            }
        }
        return size * count;
    }

    // Whether the answer whose header block just ended announces a body the download must not
    // write: longer than the maximum download size, or than its file system has free less the
    // margin the configuration keeps.
    std::optional<SessionError> refusedDownload(const Transfer& transfer) const
    {
        const auto response = transfer.headerParser.response(std::nullopt);
        // Interim answers and followed redirects write nothing; a HEAD answer has no body.
        if (!response || response->statusCode() < 200
            || (response->statusCode() < 400 && response->statusCode() >= 300 && response->value("Location"))
            || transfer.task->originalRequest().httpMethod().value_or("GET") == "HEAD")
            return std::nullopt;
        const auto announced = announcedLength(*response);
        if (!announced || *announced == 0)
            return std::nullopt;
        const auto maximum = configuration_.maximumDownloadSize;
        if (maximum > 0 && *announced > maximum)
            return downloadTooLarge(maximum, announced);
        // As the unpacking of archives counts it: the blocks an unprivileged writer may take.
        const auto space = platform::fileSystemSpace(transfer.downloadFd);
        if (!space)
            return std::nullopt; // the writes tell when the disk is full
        const std::uint64_t available = space->available;
        const std::uint64_t margin
            = configuration_.downloadFreeSpaceMargin ? configuration_.downloadFreeSpaceMargin(space->total) : 0;
        const auto needed = static_cast<std::uint64_t>(*announced);
        if (needed <= available && available - needed >= margin)
            return std::nullopt;
        std::string text = "the download announces " + std::to_string(needed) + " bytes; the file system of "
            + transfer.downloadPath.parent_path().string() + " has " + std::to_string(available) + " bytes free";
        if (margin > 0)
            text += ", of which " + std::to_string(margin) + " are to stay free";
        return SessionError(SessionError::Code::notEnoughSpace, std::move(text));
    }

    static size_t onData(char* buffer, size_t size, size_t count, void* context)
    {
        auto* transfer = static_cast<Transfer*>(context);
        const size_t length = size * count;
        transfer->lastActivity = std::chrono::steady_clock::now();
        if (transfer->downloadFd < 0) {
            if (transfer->maximumBodySize > 0
                && transfer->received.size() + length > static_cast<std::uint64_t>(transfer->maximumBodySize)) {
                transfer->localError = bodyTooLarge(transfer->maximumBodySize);
                return 0;
            }
            transfer->received.insert(transfer->received.end(), buffer, buffer + length);
            return length;
        }
        const auto maximum = transfer->engine->configuration_.maximumDownloadSize;
        if (maximum > 0
            && static_cast<std::uint64_t>(transfer->written) + length > static_cast<std::uint64_t>(maximum)) {
            transfer->localError = downloadTooLarge(maximum);
            return 0;
        }
        size_t written = 0;
        while (written < length) {
            const ssize_t result = ::write(transfer->downloadFd, buffer + written, length - written);
            if (result < 0 && errno == EINTR)
                continue;
            if (result <= 0) {
                transfer->localError = fileError("cannot write the download", result < 0 ? errno : ENOSPC);
                return 0;
            }
            written += static_cast<size_t>(result);
        }
        transfer->written += static_cast<std::int64_t>(length);
        return length;
    }

    static size_t onRead(char* buffer, size_t size, size_t count, void* context)
    {
        auto* transfer = static_cast<Transfer*>(context);
        transfer->lastActivity = std::chrono::steady_clock::now();
        for (;;) {
            const ssize_t result = ::read(transfer->uploadFd, buffer, size * count);
            if (result >= 0)
                return static_cast<size_t>(result);
            if (errno != EINTR) {
                transfer->localError = fileError("cannot read the upload", errno);
                return CURL_READFUNC_ABORT;
            }
        }
    }

    static int onProgress(
        void* context, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded)
    {
        auto* transfer = static_cast<Transfer*>(context);
        Progress progress;
        const bool sending = transfer->sendsBody && uploadTotal > 0 && uploaded < uploadTotal;
        if (sending || (transfer->task->kind() == SessionTask::Kind::upload && downloaded == 0)) {
            progress.totalUnitCount = uploadTotal > 0 ? uploadTotal : -1;
            progress.completedUnitCount = uploaded;
        } else {
            progress.totalUnitCount = downloadTotal > 0 ? downloadTotal : -1;
            progress.completedUnitCount = downloaded;
        }
        const auto& last = transfer->lastProgress;
        if (!last || last->fractionCompleted() != progress.fractionCompleted()
            || last->totalUnitCount != progress.totalUnitCount) {
            transfer->lastProgress = progress;
            transfer->progressHandler(progress);
        }
        return 0;
    }

    static CURLcode onSSLContext(CURL* easy, void* sslContext, void* context)
    {
        auto* transfer = static_cast<Transfer*>(context);
        auto* ssl = static_cast<SSL_CTX*>(sslContext);
        char* effectiveURL = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effectiveURL);
        auto* trust = new TrustContext{transfer->engine->delegate(), hostOf(effectiveURL)};
        const int index = trustContextIndex();
        if (index < 0 || SSL_CTX_set_ex_data(ssl, index, trust) != 1) {
            delete trust;
            return CURLE_SSL_CERTPROBLEM;
        }
        SSL_CTX_set_cert_verify_callback(ssl, verifyServerChain, trust);
        return CURLE_OK;
    }

    const SessionConfiguration configuration_;
    const platform::DispatchQueue delegateQueue_;
    // Set once, under both locks, before the network thread starts (which then reads them freely).
    CURLM* multi_ = nullptr;
    CURLSH* share_ = nullptr;

    // Whether the thread and handles were made (ensureRunning()) and the session was stopped.
    std::mutex runMutex_;
    std::thread thread_;
    bool setUp_ = false;
    bool running_ = false;
    bool stopped_ = false;

    mutable std::mutex mutex_;
    std::shared_ptr<SessionDelegate> delegate_;
    std::vector<std::shared_ptr<SessionTask>> starts_;
    std::vector<std::uint64_t> cancels_;
    bool stopping_ = false;
    bool exited_ = false;
    bool invalidated_ = false;
    bool cancelAll_ = false;

    // Network thread only.
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;
    std::vector<CURL*> pool_;

    friend class foundation::network::Session;
};

} // namespace detail

SessionTask::SessionTask(std::uint64_t identifier, Kind kind, URLRequest request,
    std::weak_ptr<detail::SessionEngine> engine, platform::DispatchQueue delegateQueue)
    : identifier_(identifier)
    , kind_(kind)
    , request_(std::move(request))
    , engine_(std::move(engine))
    , delegateQueue_(std::move(delegateQueue))
{
}

SessionTask::~SessionTask() = default;

SessionTask::State SessionTask::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

void SessionTask::setProgressHandler(ProgressHandler handler)
{
    std::lock_guard lock(mutex_);
    progressHandler_ = std::move(handler);
}

void SessionTask::setDelivery(Delivery delivery)
{
    std::lock_guard lock(mutex_);
    delivery_ = delivery;
}

SessionTask::Delivery SessionTask::delivery() const
{
    std::lock_guard lock(mutex_);
    return delivery_;
}

SessionTask::ProgressHandler SessionTask::progressHandler() const
{
    std::lock_guard lock(mutex_);
    return progressHandler_;
}

bool SessionTask::markCompleted()
{
    std::lock_guard lock(mutex_);
    if (state_ == State::completed)
        return false;
    state_ = State::completed;
    return true;
}

void SessionTask::deliver(std::optional<Bytes> data, std::optional<std::filesystem::path> location,
    std::optional<HTTPURLResponse> response, std::optional<AnyError> error)
{
    DataCompletion dataCompletion;
    DownloadCompletion downloadCompletion;
    {
        std::lock_guard lock(mutex_);
        dataCompletion = std::move(dataCompletion_);
        downloadCompletion = std::move(downloadCompletion_);
        progressHandler_ = nullptr;
    }
    if (dataCompletion)
        dataCompletion(std::move(data), std::move(response), std::move(error));
    if (downloadCompletion)
        downloadCompletion(std::move(location), std::move(response), std::move(error));
}

void SessionTask::resume()
{
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::suspended)
            return;
        state_ = State::running;
    }
    auto engine = engine_.lock();
    if (engine && engine->start(shared_from_this()))
        return;
    if (markCompleted())
        deliverCancellationLater();
}

void SessionTask::cancel()
{
    State state;
    {
        std::lock_guard lock(mutex_);
        state = state_;
        if (state_ == State::suspended)
            state_ = State::completed;
    }
    if (state == State::suspended) {
        deliverCancellationLater();
    } else if (state == State::running) {
        if (auto engine = engine_.lock())
            engine->cancel(identifier_);
        else if (markCompleted())
            deliverCancellationLater();
    }
}

void SessionTask::deliverCancellationLater()
{
    // Never inside the caller's resume() or cancel().
    delegateQueue_.async([self = shared_from_this()] {
        self->deliver(std::nullopt, std::nullopt, std::nullopt, AnyError(detail::cancelledError()));
    });
}

std::size_t Session::removePartialDownloads(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    // mkostemp's six characters follow the prefix; anything else is not a download of ours.
    constexpr std::size_t suffixLength = 6;
    std::vector<fs::path> partial;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const auto name = entry->path().filename().string();
        std::error_code ignored;
        if (name.size() == partialDownloadPrefix.size() + suffixLength && name.starts_with(partialDownloadPrefix)
            && entry->symlink_status(ignored).type() == fs::file_type::regular)
            partial.push_back(entry->path());
    }
    std::size_t removed = 0;
    for (const auto& file : partial) {
        std::error_code ignored;
        if (fs::remove(file, ignored))
            ++removed;
    }
    return removed;
}

std::shared_ptr<Session> Session::make(SessionConfiguration configuration, std::shared_ptr<SessionDelegate> delegate)
{
    auto delegateQueue = platform::DispatchQueue::serial("com.vastel.TolvarHTTPNetwork.session.delegateQueue");
    auto engine = std::make_shared<detail::SessionEngine>(configuration, std::move(delegate), delegateQueue);
    return std::shared_ptr<Session>(new Session(std::move(configuration), std::move(engine), std::move(delegateQueue)));
}

Session::Session(SessionConfiguration configuration, std::shared_ptr<detail::SessionEngine> engine,
    platform::DispatchQueue delegateQueue)
    : configuration_(std::move(configuration))
    , engine_(std::move(engine))
    , delegateQueue_(std::move(delegateQueue))
{
}

Session::~Session()
{
    engine_->stopAndJoin();
}

void Session::invalidateAndCancel()
{
    engine_->invalidate();
}

std::shared_ptr<SessionTask> Session::makeTask(SessionTask::Kind kind, URLRequest request)
{
    return std::shared_ptr<SessionTask>(
        new SessionTask(nextIdentifier_.fetch_add(1), kind, std::move(request), engine_, delegateQueue_));
}

std::shared_ptr<SessionTask> Session::dataTask(URLRequest request, SessionTask::DataCompletion completion)
{
    auto task = makeTask(SessionTask::Kind::data, std::move(request));
    task->dataCompletion_ = std::move(completion);
    return task;
}

std::shared_ptr<SessionTask> Session::uploadTask(
    URLRequest request, std::filesystem::path file, SessionTask::DataCompletion completion)
{
    auto task = makeTask(SessionTask::Kind::upload, std::move(request));
    task->body_ = std::make_shared<const SessionTask::Body>(SessionTask::Body{std::nullopt, std::move(file)});
    task->dataCompletion_ = std::move(completion);
    return task;
}

std::shared_ptr<SessionTask> Session::uploadTask(
    URLRequest request, std::vector<std::uint8_t> data, SessionTask::DataCompletion completion)
{
    auto task = makeTask(SessionTask::Kind::upload, std::move(request));
    task->body_ = std::make_shared<const SessionTask::Body>(SessionTask::Body{std::move(data), std::nullopt});
    task->dataCompletion_ = std::move(completion);
    return task;
}

std::shared_ptr<SessionTask> Session::downloadTask(
    URLRequest request, SessionTask::DownloadCompletion completion, std::filesystem::path temporaryDirectory)
{
    auto task = makeTask(SessionTask::Kind::download, std::move(request));
    task->downloadDirectory_ = std::move(temporaryDirectory);
    task->downloadCompletion_ = std::move(completion);
    return task;
}

} // namespace foundation::network
