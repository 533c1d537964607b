// The HTTP client's session: libcurl transfers with their tasks, progress, server trust and metrics.
#include "foundation/network/Session.h"

#include <algorithm>

#include "foundation/network/detail/SessionEngine.h"

namespace foundation::network {

using Bytes = SessionTask::Bytes;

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
