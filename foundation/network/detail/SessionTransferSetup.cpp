// Setting a transfer up for its request: URL, time limits, server trust, method and body, header
// fields and the download's temporary file.
#include "foundation/network/detail/SessionEngine.h"

#include <algorithm>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation::network::detail {

namespace {

constexpr long receiveBufferSize = 256 * 1024;
constexpr const char* userAgent = "VitraneApp TolvarNetwork";

} // namespace

std::optional<SessionError> SessionEngine::configure(Transfer& transfer)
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

std::optional<SessionError> SessionEngine::configureTrust(Transfer& transfer)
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

std::optional<SessionError> SessionEngine::configureMethodAndBody(Transfer& transfer)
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
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bytes->empty() ? "" : reinterpret_cast<const char*>(bytes->data()));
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

void SessionEngine::configureHeaders(Transfer& transfer)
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

std::optional<SessionError> SessionEngine::openDownload(Transfer& transfer)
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

} // namespace foundation::network::detail
