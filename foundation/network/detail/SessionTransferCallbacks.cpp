// libcurl's callbacks for a transfer (header lines, body bytes, upload reads, progress, the TLS
// context whose chain check asks the session's delegate) and the metrics a finished transfer reports.
#include "foundation/network/detail/SessionEngine.h"

#include <algorithm>
#include <charconv>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include "foundation/network/ServerTrust.h"
#include "platform/support/FileSystemSpace.h"

namespace foundation::network::detail {

namespace {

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

} // namespace

TaskMetrics SessionEngine::metricsOf(const Transfer& transfer) const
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
    metrics.taskInterval = std::chrono::duration<double>(std::chrono::steady_clock::now() - transfer.startedAt).count();
    return metrics;
}

size_t SessionEngine::onHeader(char* buffer, size_t size, size_t count, void* context)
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
std::optional<SessionError> SessionEngine::refusedDownload(const Transfer& transfer) const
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

size_t SessionEngine::onData(char* buffer, size_t size, size_t count, void* context)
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
    if (maximum > 0 && static_cast<std::uint64_t>(transfer->written) + length > static_cast<std::uint64_t>(maximum)) {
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

size_t SessionEngine::onRead(char* buffer, size_t size, size_t count, void* context)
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

int SessionEngine::onProgress(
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

CURLcode SessionEngine::onSSLContext(CURL* easy, void* sslContext, void* context)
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

} // namespace foundation::network::detail
