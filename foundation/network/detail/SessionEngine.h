// The HTTP session's network thread and its transfers, shared by the sources that set a transfer up
// (SessionTransferSetup.cpp), answer libcurl's callbacks for it (SessionTransferCallbacks.cpp) and
// run the thread (SessionEngine.cpp). Private to the session: nothing outside foundation/network
// includes it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <curl/curl.h>
#include <unistd.h>

#include "foundation/network/HTTPHeader.h"
#include "foundation/network/Session.h"

namespace foundation::network {

struct SessionTask::Body {
    std::optional<SessionTask::Bytes> data;
    std::optional<std::filesystem::path> file;
};

namespace detail {

using Bytes = SessionTask::Bytes;

// The errors the session's sources share (SessionEngine.cpp).
SessionError cancelledError();
SessionError fileError(const std::string& what, int error);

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
        platform::DispatchQueue delegateQueue);
    ~SessionEngine();
    void stopAndJoin();
    void invalidate();
    bool start(std::shared_ptr<SessionTask> task);
    void cancel(std::uint64_t identifier);
    std::shared_ptr<SessionDelegate> delegate() const;
    void complete(const std::shared_ptr<SessionTask>& task, std::optional<Bytes> data,
        std::optional<std::filesystem::path> location, std::optional<HTTPURLResponse> response,
        std::optional<AnyError> error, std::optional<TaskMetrics> metrics);

private:
    // The network thread (SessionEngine.cpp).
    static void deliver(const std::shared_ptr<SessionDelegate>& delegate, SessionTask& task, std::optional<Bytes> data,
        std::optional<std::filesystem::path> location, std::optional<HTTPURLResponse> response,
        std::optional<AnyError> error, const std::optional<TaskMetrics>& metrics);
    bool ensureRunning();
    template <typename F> void post(F change);
    void run();
    int enforceTimeLimits();
    CURL* takeHandle();
    void returnHandle(CURL* easy);
    void begin(std::shared_ptr<SessionTask> task);
    static void discardDownload(Transfer& transfer);
    void cancelTransfer(std::uint64_t identifier);
    void finish(Transfer& finished, CURLcode result);

    // Setting a transfer up (SessionTransferSetup.cpp).
    std::optional<SessionError> configure(Transfer& transfer);
    std::optional<SessionError> configureTrust(Transfer& transfer);
    std::optional<SessionError> configureMethodAndBody(Transfer& transfer);
    void configureHeaders(Transfer& transfer);
    std::optional<SessionError> openDownload(Transfer& transfer);

    // libcurl's callbacks and what a transfer reports (SessionTransferCallbacks.cpp).
    TaskMetrics metricsOf(const Transfer& transfer) const;
    static size_t onHeader(char* buffer, size_t size, size_t count, void* context);
    std::optional<SessionError> refusedDownload(const Transfer& transfer) const;
    static size_t onData(char* buffer, size_t size, size_t count, void* context);
    static size_t onRead(char* buffer, size_t size, size_t count, void* context);
    static int onProgress(
        void* context, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded);
    static CURLcode onSSLContext(CURL* easy, void* sslContext, void* context);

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

} // namespace foundation::network
