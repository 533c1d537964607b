#include "foundation/network/DataTaskOperation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/network/detail/Guarded.h"

namespace foundation::network {

namespace {

SessionError fileError(const std::string& what, int error)
{
    return SessionError(SessionError::Code::fileError, what + ": " + std::strerror(error));
}

// Copies everything from one descriptor to the other: in the kernel where it can, else
// through a buffer (copy_file_range refuses some pairs of file systems).
bool copyContents(int source, int target, int& error)
{
    bool kernelCopy = true;
    for (;;) {
        if (kernelCopy) {
            const ssize_t moved = ::copy_file_range(source, nullptr, target, nullptr, 1 << 30, 0);
            if (moved > 0)
                continue;
            if (moved == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
                error = errno;
                return false;
            }
            kernelCopy = false;
        }
        char buffer[64 * 1024];
        const ssize_t read = ::read(source, buffer, sizeof buffer);
        if (read == 0)
            return true;
        if (read < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        for (ssize_t written = 0; written < read;) {
            const ssize_t result = ::write(target, buffer + written, static_cast<std::size_t>(read - written));
            if (result < 0 && errno == EINTR)
                continue;
            if (result <= 0) {
                error = result < 0 ? errno : EIO;
                return false;
            }
            written += result;
        }
    }
}

// Copies the file into a new temporary file beside the destination; its path, or the error.
std::optional<std::filesystem::path> copyBeside(
    const std::filesystem::path& from, const std::filesystem::path& to, int& error)
{
    const auto folder = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
    std::string hidden = ".";
    hidden += to.filename().string();
    hidden += ".XXXXXX";
    std::string pattern = (folder / hidden).string();
    const int target = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (target < 0) {
        error = errno;
        return std::nullopt;
    }
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    bool copied = source >= 0 && copyContents(source, target, error);
    if (source < 0)
        error = errno;
    if (source >= 0)
        ::close(source);
    if (::close(target) != 0 && copied) {
        error = errno;
        copied = false;
    }
    if (!copied) {
        ::unlink(pattern.c_str());
        return std::nullopt;
    }
    return std::filesystem::path(pattern);
}

} // namespace

std::optional<AnyError> replaceFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return std::nullopt;
    int error = errno;
    if (error != EXDEV)
        return AnyError(fileError("cannot move the download to " + to.string(), error));
    auto copy = copyBeside(from, to, error);
    if (!copy)
        return AnyError(fileError("cannot copy the download beside " + to.string(), error));
    if (::rename(copy->c_str(), to.c_str()) != 0) {
        error = errno;
        ::unlink(copy->c_str());
        return AnyError(fileError("cannot move the download to " + to.string(), error));
    }
    ::unlink(from.c_str());
    return std::nullopt;
}

DataTaskOperation::DataTaskOperation(
    std::shared_ptr<Session> session, URLRequest request, platform::DispatchQueue completionQueue)
    : session_(std::move(session))
    , completionQueue_(std::move(completionQueue))
    , request_(std::move(request))
{
}

URLRequest DataTaskOperation::request() const
{
    return detail::copyUnder(mutex_, request_);
}

bool DataTaskOperation::setRequestValue(std::string value, std::string_view headerName)
{
    std::lock_guard lock(mutex_);
    return request_.setValue(std::move(value), headerName);
}

void DataTaskOperation::setProgressBlock(ProgressBlock block)
{
    detail::assignUnder(mutex_, progressBlock_, std::move(block));
}

void DataTaskOperation::setDelegate(std::weak_ptr<DataTaskOperationProtocol> delegate)
{
    detail::assignUnder(mutex_, delegate_, std::move(delegate));
}

void DataTaskOperation::setFinishesOnNetworkThread(bool finishes)
{
    detail::assignUnder(mutex_, finishesOnNetworkThread_, finishes);
}

std::optional<OperationResponse> DataTaskOperation::operationResponse() const
{
    return detail::copyUnder(mutex_, operationResponse_);
}

std::optional<Metrics> DataTaskOperation::metrics() const
{
    return detail::copyUnder(mutex_, metrics_);
}

void DataTaskOperation::setMetrics(Metrics metrics)
{
    detail::assignUnder(mutex_, metrics_, std::move(metrics));
}

std::shared_ptr<SessionTask> DataTaskOperation::dataTask() const
{
    return detail::copyUnder(mutex_, dataTask_).lock();
}

std::weak_ptr<DataTaskOperation> DataTaskOperation::weakSelf()
{
    return std::static_pointer_cast<DataTaskOperation>(shared_from_this());
}

void DataTaskOperation::cancel()
{
    platform::Operation::cancel();
    if (auto task = dataTask())
        task->cancel();
    finish();
}

void DataTaskOperation::main()
{
    if (isCancelled() || !session_)
        return finish();
    auto task = makeTask(request());
    std::shared_ptr<DataTaskOperationProtocol> delegate;
    bool reportsProgress = false;
    bool finishesOnNetworkThread = false;
    {
        std::lock_guard lock(mutex_);
        // Checked under the lock that cancel() reads the task under: either cancel() sees
        // the task, or this sees the cancellation.
        if (isCancelled())
            return;
        dataTask_ = task;
        delegate = delegate_.lock();
        reportsProgress = static_cast<bool>(progressBlock_);
        finishesOnNetworkThread = finishesOnNetworkThread_;
    }
    // Without a progress block the transfer skips its progress callbacks altogether.
    if (reportsProgress) {
        task->setProgressHandler([weak = weakSelf()](const Progress& progress) {
            if (auto self = weak.lock()) {
                const auto block = detail::copyUnder(self->mutex_, self->progressBlock_);
                if (block)
                    block(progress);
            }
        });
    }
    if (finishesOnNetworkThread && task->kind() != SessionTask::Kind::download)
        task->setDelivery(SessionTask::Delivery::networkThread);
    // Registered before the task runs, so that its metrics always find the operation.
    if (delegate)
        delegate->operation(*this, task);
    task->resume();
}

SessionTask::DataCompletion DataTaskOperation::recordingCompletion()
{
    return [weak = weakSelf()](std::optional<std::vector<std::uint8_t>> data, std::optional<HTTPURLResponse> response,
               std::optional<AnyError> error) {
        if (auto self = weak.lock())
            self->record({std::move(data), std::move(response), std::move(error)});
    };
}

std::shared_ptr<SessionTask> DataTaskOperation::makeTask(URLRequest request)
{
    return session_->dataTask(std::move(request), recordingCompletion());
}

void DataTaskOperation::record(OperationResponse response)
{
    {
        std::lock_guard lock(mutex_);
        operationResponse_ = std::move(response);
        dataTask_.reset();
    }
    finish();
}

DownloadTaskOperation::DownloadTaskOperation(std::filesystem::path downloadLocationURL,
    std::shared_ptr<Session> session, URLRequest request, platform::DispatchQueue completionQueue)
    : DataTaskOperation(std::move(session), std::move(request), std::move(completionQueue))
    , downloadLocationURL_(std::move(downloadLocationURL))
{
}

std::shared_ptr<SessionTask> DownloadTaskOperation::makeTask(URLRequest request)
{
    auto weak = std::static_pointer_cast<DownloadTaskOperation>(shared_from_this());
    return session()->downloadTask(
        std::move(request),
        [weak = std::weak_ptr<DownloadTaskOperation>(weak)](std::optional<std::filesystem::path> location,
            std::optional<HTTPURLResponse> response, std::optional<AnyError> error) {
            auto self = weak.lock();
            if (!self)
                return;
            if (location) {
                if (auto failure = replaceFile(*location, self->downloadLocationURL_))
                    error = std::move(failure);
            }
            self->record({std::vector<std::uint8_t>(), std::move(response), std::move(error)});
        },
        // The temporary file goes beside the destination, so that it can be renamed over it.
        downloadLocationURL_.has_parent_path() ? downloadLocationURL_.parent_path() : std::filesystem::path());
}

UploadTaskOperation::UploadTaskOperation(std::optional<std::vector<std::uint8_t>> data,
    std::optional<std::filesystem::path> url, std::shared_ptr<Session> session, URLRequest request,
    platform::DispatchQueue completionQueue)
    : DataTaskOperation(std::move(session), std::move(request), std::move(completionQueue))
    , data_(std::move(data))
    , url_(std::move(url))
{
}

std::shared_ptr<SessionTask> UploadTaskOperation::makeTask(URLRequest request)
{
    if (url_)
        return session()->uploadTask(std::move(request), *url_, recordingCompletion());
    return session()->uploadTask(std::move(request),
        std::exchange(data_, std::nullopt).value_or(std::vector<std::uint8_t>()), recordingCompletion());
}

} // namespace foundation::network
