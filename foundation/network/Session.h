#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/AnyError.h"
#include "foundation/network/HTTPURLResponse.h"
#include "foundation/network/Metrics.h"
#include "foundation/network/URLRequest.h"
#include "platform/dispatch/DispatchQueue.h"

namespace foundation::network {

class ServerTrust;

namespace detail {
class SessionEngine;
}

// How far a transfer has come: bytes sent while a body goes out, bytes received otherwise.
struct Progress {
    // -1 while the size is not known.
    std::int64_t totalUnitCount = -1;
    std::int64_t completedUnitCount = 0;

    // 0 to 1; 0 while the total is not known.
    double fractionCompleted() const;
    bool operator==(const Progress&) const = default;
};

// Why a transfer ended without an answer.
class SessionError {
public:
    enum class Code {
        cancelled,
        timedOut,
        cannotConnect,
        serverTrustFailed,
        tooManyRedirects,
        fileError,
        unsupported,
        transport,
        // The body would not fit the session's maximum body size, or a download's announced
        // length is past the session's maximum download size.
        dataLengthExceedsMaximum,
        // A download's announced length does not fit into the free space of its file system.
        notEnoughSpace,
    };

    SessionError(Code code, std::string description)
        : code_(code)
        , description_(std::move(description))
    {
    }

    Code code() const { return code_; }
    const std::string& description() const { return description_; }

private:
    Code code_;
    std::string description_;
};

// The timings of one finished task.
struct TaskMetrics {
    // One entry per transfer the task made (libcurl reports the task as one).
    std::vector<TransactionMetrics> transactionMetrics;
    // Seconds from resume to completion.
    double taskInterval = 0;
};

// The answer the owner of a session gives when a server presents its certificate chain.
enum class ChallengeDisposition { useCredential, performDefaultHandling, cancelAuthenticationChallenge };

class SessionTask;

// Told about a session's connections and tasks.
class SessionDelegate {
public:
    virtual ~SessionDelegate() = default;

    // A new TLS connection presents its certificate chain for the host (a name or an IP
    // address). Runs on the session's network thread while the handshake waits. Default
    // handling is OpenSSL's verification against the session's trusted roots; useCredential
    // accepts the chain as it is; cancel ends the connection.
    virtual ChallengeDisposition didReceiveServerTrustChallenge(ServerTrust& trust, const std::string& host);

    // Just before the task's completion handler, where that runs (see SessionTask::Delivery).
    virtual void didFinishCollectingMetrics(const SessionTask& task, const TaskMetrics& metrics);
};

// How a session sends its requests.
struct SessionConfiguration {
    // Fields sent with every request that does not set them itself.
    std::vector<HTTPHeaderField> httpAdditionalHeaders;
    // PEM certificates trusted as roots instead of the system's (a private CA); the system's
    // roots when empty.
    std::string trustedRootCertificatesPEM;
    // Where downloads are written until their task completes; the system temporary folder
    // when empty.
    std::filesystem::path temporaryDirectory;
    int maximumRedirects = 16;
    // Bytes of a body kept in memory (data and upload tasks). A longer body fails with
    // dataLengthExceedsMaximum: by its announced length before a byte is kept, else as soon as it
    // grows past it. Downloads go to files and are bounded by maximumDownloadSize and the disk.
    std::int64_t maximumBodySize = 64 * 1024 * 1024;
    // Bytes a download may write; 0: no limit. A longer download fails with
    // dataLengthExceedsMaximum: by its announced length (Content-Length) before a byte is written,
    // else as soon as it grows past it.
    std::int64_t maximumDownloadSize = 0;
    // What a download must leave free on the file system its file is written to, given the file
    // system's size in bytes (asked on the network thread); nothing when unset. A download whose
    // announced length does not fit into the free space less this fails with notEnoughSpace
    // before a byte is written.
    std::function<std::uint64_t(std::uint64_t fileSystemBytes)> downloadFreeSpaceMargin;
    // Seconds a whole data or upload task may take, however steadily bytes come (a request's own
    // time-out only limits how long it may stall); 0: no limit.
    double timeoutIntervalForResource = 600;
    // The same for downloads, which may be large.
    double timeoutIntervalForDownload = 3600;
    // The slowest a download may go (libcurl's low-speed limit): fewer than
    // lowSpeedLimitForDownload bytes a second over lowSpeedTimeForDownload whole seconds end it
    // as timedOut. A server that sends a byte now and then never stalls, and would hold the
    // download until its deadline otherwise. Either 0: no such limit.
    std::int64_t lowSpeedLimitForDownload = 1024;
    long lowSpeedTimeForDownload = 60;
    // Seconds any request of the session may stall, in place of each request's own time-out;
    // 0: the request's own.
    double timeoutIntervalForRequest = 0;

    static SessionConfiguration defaultConfiguration() { return {}; }
};

// One request of a session. Made suspended; resume() sends it. Its completion handler runs
// exactly once, never inside resume() or cancel().
class SessionTask : public std::enable_shared_from_this<SessionTask> {
public:
    enum class Kind { data, upload, download };
    enum class State { suspended, running, completed };
    // Where the delegate's metrics callback and the completion handler run when the transfer
    // ends.
    enum class Delivery {
        // On the session's serial delegate queue: the handler may take its time.
        delegateQueue,
        // On the network thread, at once: for a short handler that records the outcome and
        // passes it on, saving a thread hop per request. It must not block.
        networkThread,
    };
    using Bytes = std::vector<std::uint8_t>;
    // Data and upload tasks: the body received, or the error.
    using DataCompletion
        = std::function<void(std::optional<Bytes>, std::optional<HTTPURLResponse>, std::optional<AnyError>)>;
    // Download tasks: the temporary file holding the body (removed once the handler returns,
    // so move it away inside), or the error.
    using DownloadCompletion = std::function<void(
        std::optional<std::filesystem::path>, std::optional<HTTPURLResponse>, std::optional<AnyError>)>;
    using ProgressHandler = std::function<void(const Progress&)>;

    ~SessionTask();
    SessionTask(const SessionTask&) = delete;
    SessionTask& operator=(const SessionTask&) = delete;

    std::uint64_t taskIdentifier() const { return identifier_; }
    Kind kind() const { return kind_; }
    const URLRequest& originalRequest() const { return request_; }
    State state() const;

    // Called on the network thread whenever the fraction completed changes; set it before
    // resume().
    void setProgressHandler(ProgressHandler handler);
    // The delegate queue unless set (before resume()). A task cancelled before resume() hears
    // back on the delegate queue all the same.
    void setDelivery(Delivery delivery);
    Delivery delivery() const;

    // Sends the request; does nothing after the first call or once cancelled.
    void resume();
    // Ends the task: its completion handler gets a cancelled SessionError (unless it already
    // completed). May be called from any thread.
    void cancel();

private:
    friend class Session;
    friend class detail::SessionEngine;
    struct Body;

    SessionTask(std::uint64_t identifier, Kind kind, URLRequest request, std::weak_ptr<detail::SessionEngine> engine,
        platform::DispatchQueue delegateQueue);
    // Moves from running (or suspended) to completed; false when the task already completed.
    bool markCompleted();
    // Calls the completion handler (once) and lets go of the handlers.
    void deliver(std::optional<Bytes> data, std::optional<std::filesystem::path> location,
        std::optional<HTTPURLResponse> response, std::optional<AnyError> error);
    ProgressHandler progressHandler() const;
    void deliverCancellationLater();

    const std::uint64_t identifier_;
    const Kind kind_;
    const URLRequest request_;
    const std::weak_ptr<detail::SessionEngine> engine_;
    const platform::DispatchQueue delegateQueue_;
    std::shared_ptr<const Body> body_;
    std::filesystem::path downloadDirectory_;
    DataCompletion dataCompletion_;
    DownloadCompletion downloadCompletion_;
    ProgressHandler progressHandler_;
    Delivery delivery_ = Delivery::delegateQueue;
    mutable std::mutex mutex_;
    State state_ = State::suspended;
};

// The HTTP transport: libcurl's multi interface on one network thread of its own, sharing
// connections (keep-alive), DNS answers and cookies between its tasks. Task completions and
// the metrics callback run on one serial delegate queue, or on the network thread for tasks
// that ask for it; progress handlers and the server trust callback run on the network thread
// and must be short.
class Session {
public:
    // Sets nothing up: libcurl's handles and the network thread are made for the first task
    // resumed (a task that cannot start then ends as cancelled).
    static std::shared_ptr<Session> make(
        SessionConfiguration configuration, std::shared_ptr<SessionDelegate> delegate = nullptr);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const SessionConfiguration& configuration() const { return configuration_; }
    const platform::DispatchQueue& delegateQueue() const { return delegateQueue_; }

    // A download is written to a file named with this prefix and six more characters until its
    // task completes; a failed or cancelled download removes its own file.
    static constexpr std::string_view partialDownloadPrefix = ".download-";
    // Removes the files of downloads that never completed (a process killed in the middle leaves
    // them) from the folder; only for a folder that no running download writes to. How many went.
    static std::size_t removePartialDownloads(const std::filesystem::path& folder);

    std::shared_ptr<SessionTask> dataTask(URLRequest request, SessionTask::DataCompletion completion);
    // The body comes from the file (read as it is sent) or the bytes.
    std::shared_ptr<SessionTask> uploadTask(
        URLRequest request, std::filesystem::path file, SessionTask::DataCompletion completion);
    std::shared_ptr<SessionTask> uploadTask(
        URLRequest request, std::vector<std::uint8_t> data, SessionTask::DataCompletion completion);
    // The temporary file goes into the given folder when it can (so that it can be renamed
    // into place there), else into the configuration's.
    std::shared_ptr<SessionTask> downloadTask(
        URLRequest request, SessionTask::DownloadCompletion completion, std::filesystem::path temporaryDirectory = {});

    // Cancels every task, forgets the delegate; tasks made afterwards complete cancelled.
    void invalidateAndCancel();

private:
    Session(SessionConfiguration configuration, std::shared_ptr<detail::SessionEngine> engine,
        platform::DispatchQueue delegateQueue);
    std::shared_ptr<SessionTask> makeTask(SessionTask::Kind kind, URLRequest request);

    const SessionConfiguration configuration_;
    const std::shared_ptr<detail::SessionEngine> engine_;
    const platform::DispatchQueue delegateQueue_;
    std::atomic<std::uint64_t> nextIdentifier_{1};
};

} // namespace foundation::network
