#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/AnyError.h"
#include "foundation/network/CancellableWrapper.h"
#include "foundation/network/HTTPURLResponse.h"
#include "foundation/network/Metrics.h"
#include "foundation/network/Session.h"
#include "foundation/network/URLRequest.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"

namespace foundation::network {

class DataTaskOperation;

// What a session task delivered: the body (empty for a download), the HTTP answer and the
// error, each when there was one.
struct OperationResponse {
    std::optional<std::vector<std::uint8_t>> data;
    std::optional<HTTPURLResponse> response;
    std::optional<AnyError> error;
};

// Told of the session task an operation starts, just before the task runs.
class DataTaskOperationProtocol {
public:
    virtual ~DataTaskOperationProtocol() = default;
    virtual void operation(DataTaskOperation& started, const std::shared_ptr<SessionTask>& didStart) = 0;
};

// One request as an asynchronous operation: it starts a session task when its queue runs it,
// records what the task delivered and finishes when the task completes or when it is
// cancelled (at once: the task's late outcome is still recorded). The owner sets the delegate,
// completion block and progress block before adding it to a queue, and reads
// operationResponse() and metrics() in its completion block.
class DataTaskOperation : public platform::Operation, public Cancellable {
public:
    using ProgressBlock = std::function<void(const Progress&)>;

    DataTaskOperation(std::shared_ptr<Session> session, URLRequest request, platform::DispatchQueue completionQueue);

    bool isAsynchronous() const override { return true; }
    // main() only hands the task to the session's network thread.
    bool startsInline() const override { return true; }
    bool isCancelled() const override { return platform::Operation::isCancelled(); }
    // Marks it cancelled, cancels its task and finishes it.
    void cancel() override;

    // The request to send; while the operation waits, its header fields may be rewritten.
    URLRequest request() const;
    // False when the field could not be set (see URLRequest::setValue).
    bool setRequestValue(std::string value, std::string_view headerName);

    const std::shared_ptr<Session>& session() const { return session_; }
    const platform::DispatchQueue& completionQueue() const { return completionQueue_; }
    void setProgressBlock(ProgressBlock block);
    void setDelegate(std::weak_ptr<DataTaskOperationProtocol> delegate);
    // The owner's completion block is short and never blocks: the task's outcome may then be
    // recorded, and the operation finished, on the session's network thread as soon as the
    // transfer ends, one thread hop sooner than on the session's delegate queue. Downloads
    // always finish on the delegate queue (moving the file may mean copying it).
    void setFinishesOnNetworkThread(bool finishes);

    std::optional<OperationResponse> operationResponse() const;
    std::optional<Metrics> metrics() const;
    void setMetrics(Metrics metrics);
    // The task once started; empty before, and after the task ended.
    std::shared_ptr<SessionTask> dataTask() const;

protected:
    void main() override;
    // Makes the kind's session task; its completion records through record(). Called once.
    virtual std::shared_ptr<SessionTask> makeTask(URLRequest request);
    // Stores the outcome, then finishes the operation.
    void record(OperationResponse response);
    // A data or upload task's completion that records what it delivered.
    SessionTask::DataCompletion recordingCompletion();
    std::weak_ptr<DataTaskOperation> weakSelf();

private:
    const std::shared_ptr<Session> session_;
    const platform::DispatchQueue completionQueue_;
    mutable std::mutex mutex_;
    URLRequest request_;
    ProgressBlock progressBlock_;
    std::weak_ptr<DataTaskOperationProtocol> delegate_;
    bool finishesOnNetworkThread_ = false;
    std::optional<OperationResponse> operationResponse_;
    std::optional<Metrics> metrics_;
    std::weak_ptr<SessionTask> dataTask_;
};

// Downloads the body into a file that replaces the one at the location when the transfer
// ends; an existing file stays as it was when it cannot be replaced.
class DownloadTaskOperation final : public DataTaskOperation {
public:
    DownloadTaskOperation(std::filesystem::path downloadLocationURL, std::shared_ptr<Session> session,
        URLRequest request, platform::DispatchQueue completionQueue);

    const std::filesystem::path& downloadLocationURL() const { return downloadLocationURL_; }

protected:
    std::shared_ptr<SessionTask> makeTask(URLRequest request) override;

private:
    const std::filesystem::path downloadLocationURL_;
};

// Sends the bytes, or the file when one is given (it wins over the bytes).
class UploadTaskOperation final : public DataTaskOperation {
public:
    UploadTaskOperation(std::optional<std::vector<std::uint8_t>> data, std::optional<std::filesystem::path> url,
        std::shared_ptr<Session> session, URLRequest request, platform::DispatchQueue completionQueue);

protected:
    std::shared_ptr<SessionTask> makeTask(URLRequest request) override;

private:
    // Handed to the task (moved) when it is made.
    std::optional<std::vector<std::uint8_t>> data_;
    const std::optional<std::filesystem::path> url_;
};

// Moves the file at from to to, replacing what is there in one step (a rename, after a copy
// into the destination's folder when the two are on different file systems). On failure the
// destination is untouched and the error says why.
std::optional<AnyError> replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace foundation::network
