#include "app/videos/VideoDownloadManager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "app/configuration/Configuration.h"
#include "app/errors/QVAError.h"
#include "app/folders/AppFolder.h"
#include "app/server/DeviceEndpoints.h"
#include "app/server/DeviceFacts.h"
#include "app/server/VastelCDNManager.h"
#include "app/session/Session.h"
#include "app/videos/VideoManager.h"
#include "content/backend/NetworkRequestManager.h"
#include "foundation/logging/Log.h"
#include "foundation/network/OSLogger.h"
#include "foundation/sequencing/TaskSequencer.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/dispatch/MainQueueTask.h"
#include "platform/progress/Progress.h"
#include "platform/time/Clock.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::AnyError;
using foundation::TaskOutcome;
using foundation::logging::Log;
using foundation::network::RequestResult;

namespace {

constexpr const char* sequenceName = "video download";

void sendEvent(ui::SystemEventType type, std::string message)
{
    ui::SystemEventManager::shared()->send(type, std::move(message));
}

// The numbers of a log line are formatted alone; the texts around them are never a format.
std::string formatted(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The media download running in this process: 0 when none. Runs are numbered so that a late
// release of an ended run cannot free a newer one.
std::atomic<std::uint64_t> runningDownload{0};
std::atomic<std::uint64_t> lastDownload{0};

std::optional<std::string> systemProductType()
{
    auto type = DeviceFacts::system().productType();
    // TamselKit names a model it cannot read "UNKNOWN": no media is published for that.
    if (!type || type->empty() || *type == "UNKNOWN")
        return std::nullopt;
    return type;
}

std::string bodyText(const foundation::network::Response& response)
{
    const auto& data = response.data();
    return std::string(data.begin(), data.end());
}

// The local calendar day of a moment, as one comparable number.
long localDay(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    return (local.tm_year + 1900L) * 10000L + (local.tm_mon + 1L) * 100L + local.tm_mday;
}

} // namespace

// Holds the process's one media download until the run ends (or is let go unfinished).
struct VideoDownloadManager::Run {
    std::uint64_t number = 0;

    void end()
    {
        auto expected = number;
        runningDownload.compare_exchange_strong(expected, 0);
    }
    ~Run() { end(); }
};

VideoDownloadManager::VideoDownloadManager(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
    , downloadArea_(
          collaborators_.downloadArea.empty() ? vitraneURL(AppFolder::videos, true) : collaborators_.downloadArea)
{
    if (!collaborators_.productType)
        collaborators_.productType = systemProductType;
}

VideoDownloadManager::~VideoDownloadManager()
{
    if (downloadRetryTimer_)
        downloadRetryTimer_->cancel();
}

std::shared_ptr<VideoDownloadManager::Run> VideoDownloadManager::beginRun()
{
    const auto number = ++lastDownload;
    std::uint64_t idle = 0;
    if (!runningDownload.compare_exchange_strong(idle, number))
        return nullptr;
    auto run = std::make_shared<Run>();
    run->number = number;
    return run;
}

std::shared_ptr<platform::Progress> VideoDownloadManager::downloadVideos(
    ZMMDeviceType zmmDeviceType, ItemsCompletion completion)
{
    auto total = platform::Progress::make(-1);
    surrogateDeviceTypeForDownload_ = zmmDeviceType.value;

    auto run = beginRun();
    if (!run) {
        completion(ItemsResult::failure(MediaDownloadInProgressError{}));
        return total;
    }
    const auto storeNumber
        = collaborators_.session->userDefaults()->stringForKey(std::string(Session::Keys::storeNumber));
    if (!storeNumber) {
        run->end();
        completion(ItemsResult::failure(QVAError(QVAError::Kind::storeNotSelected)));
        return total;
    }
    const auto productType = collaborators_.productType();
    if (!productType) {
        run->end();
        completion(ItemsResult::failure(QVAError(QVAError::Kind::productModelIdentifierMissing)));
        return total;
    }
    const auto endpoint = endpoints::zmmContent(*storeNumber, *productType, zmmDeviceType.value);
    collaborators_.requestManager->request(endpoint, platform::DispatchQueue::main(), false, nullptr,
        [weak = weak_from_this(), run, total, completion = std::move(completion)](RequestResult result) {
            if (const auto self = weak.lock())
                return self->handleDeviceTypeList(std::move(result), run, total, completion);
            run->end();
            completion(ItemsResult::failure(QVAError(QVAError::Kind::unknown)));
        });
    return total;
}

void VideoDownloadManager::handleDeviceTypeList(RequestResult result, const std::shared_ptr<Run>& run,
    const std::shared_ptr<platform::Progress>& total, const ItemsCompletion& completion)
{
    auto finish = [run, completion](ItemsResult outcome) {
        run->end();
        completion(std::move(outcome));
    };
    if (result.isFailure())
        return finish(ItemsResult::failure(*result.failureError()));
    auto items = decodeMediaList(bodyText(result.value()));
    if (items.isFailure())
        return finish(ItemsResult::failure(items.error()));
    clearCache();
    auto kept = filterExpiredItems(items.value());
    if (kept.empty()) {
        isFailedWithNoVideoError_ = true;
        return finish(ItemsResult::failure(QVAError(QVAError::Kind::noMatchingPublishedVideos)));
    }
    downloadZMMItems(std::move(kept), total, std::move(finish));
}

void VideoDownloadManager::downloadVideos(NotifyUUID notifyUUID, Completion completion)
{
    auto failed = [](const Completion& done, AnyError error) {
        sendEvent(ui::SystemEventType::error, "download video bundle failed");
        done(TaskOutcome::failure(std::move(error)));
    };
    auto run = beginRun();
    if (!run)
        return failed(completion, MediaDownloadInProgressError{});
    const auto endpoint = endpoints::zmmContentUpdate(notifyUUID.value);
    // The list is handled on the main queue: it empties the download area, whose state is the
    // main thread's.
    collaborators_.requestManager->request(endpoint, platform::DispatchQueue::main(), false, nullptr,
        [weak = weak_from_this(), run, failed, completion = std::move(completion)](RequestResult result) {
            if (const auto self = weak.lock())
                return self->handleUpdateList(std::move(result), run, completion);
            run->end();
            failed(completion, QVAError(QVAError::Kind::unknown));
        });
}

void VideoDownloadManager::handleUpdateList(
    RequestResult result, const std::shared_ptr<Run>& run, const Completion& completion)
{
    auto failed = [run, completion](AnyError error) {
        run->end();
        sendEvent(ui::SystemEventType::error, "download video bundle failed");
        completion(TaskOutcome::failure(std::move(error)));
    };
    if (result.isFailure())
        return failed(*result.failureError());
    auto items = decodeMediaList(bodyText(result.value()));
    if (items.isFailure())
        return failed(items.error());
    clearCache();
    downloadZMMItems(std::move(items.value()), platform::Progress::make(-1),
        [weak = weak_from_this(), run, failed, completion](ItemsResult outcome) {
            if (outcome.isFailure())
                return failed(outcome.error());
            const auto self = weak.lock();
            if (!self)
                return failed(QVAError(QVAError::Kind::unknown));
            storeAttractLoopExpiry(outcome.value(), *self->collaborators_.session);
            if (self->collaborators_.videoManager)
                self->collaborators_.videoManager->installVideos();
            run->end();
            self->cancelDownloadRetry();
            completion(TaskOutcome::success());
        });
}

// ---- retries

void VideoDownloadManager::scheduleDownloadRetry()
{
    if (platform::runOnMainLater(
            platform::weakTask(weak_from_this(), [](VideoDownloadManager& self) { self.scheduleDownloadRetry(); })))
        return;
    if (remainingDownloadRetries_ <= 0)
        return;
    if (downloadRetryTimer_)
        downloadRetryTimer_->cancel();
    const auto seconds = collaborators_.configuration
        ? collaborators_.configuration->integer(
            Configuration::Keys::videoDownloadTimerInterval, Configuration::Keys::defaultVideoDownloadTimerInterval)
        : Configuration::Keys::defaultVideoDownloadTimerInterval;
    downloadRetryTimer_ = std::make_unique<platform::DispatchSourceTimer>(platform::DispatchQueue::main());
    downloadRetryTimer_->setEventHandler([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->retryVideoDownload();
    });
    downloadRetryTimer_->schedule(
        platform::DispatchTime::now() + std::chrono::seconds(std::max<std::int64_t>(0, seconds)));
    downloadRetryTimer_->resume();
}

bool VideoDownloadManager::hasPendingDownloadRetry() const
{
    return downloadRetryTimer_ && !downloadRetryTimer_->isCancelled();
}

void VideoDownloadManager::cancelDownloadRetry()
{
    if (!hasPendingDownloadRetry())
        return;
    sendEvent(ui::SystemEventType::info, "Cancel video download retry");
    remainingDownloadRetries_ = 0;
    downloadRetryTimer_->cancel();
    downloadRetryTimer_.reset();
}

void VideoDownloadManager::retryFailed(const AnyError& error)
{
    scheduleDownloadRetry();
    sendEvent(ui::SystemEventType::error, "Video download failed for retry with : " + error.description());
}

void VideoDownloadManager::retryVideoDownload()
{
    if (downloadRetryTimer_) {
        downloadRetryTimer_->cancel();
        downloadRetryTimer_.reset();
    }
    if (remainingDownloadRetries_ <= 0) {
        cancelDownloadRetry();
        return;
    }
    sendEvent(ui::SystemEventType::info, "Video download retry");
    --remainingDownloadRetries_;
    if (!surrogateDeviceTypeForDownload_)
        return retryFailed(QVAError(QVAError::Kind::videoSurrogateDeviceTypeNotFound));
    const auto storeNumber
        = collaborators_.session->userDefaults()->stringForKey(std::string(Session::Keys::storeNumber));
    if (!storeNumber)
        return retryFailed(QVAError(QVAError::Kind::storeNotSelected));
    const auto productType = collaborators_.productType();
    if (!productType)
        return retryFailed(QVAError(QVAError::Kind::productModelIdentifierMissing));
    auto run = beginRun();
    if (!run)
        return retryFailed(MediaDownloadInProgressError{});
    const auto endpoint = endpoints::zmmContent(*storeNumber, *productType, *surrogateDeviceTypeForDownload_);
    collaborators_.requestManager->request(endpoint, platform::DispatchQueue::main(), false, nullptr,
        [weak = weak_from_this(), run](RequestResult result) {
            if (const auto self = weak.lock())
                return self->handleRetryList(std::move(result), run);
            run->end();
        });
}

// Every item of the list, as the push form takes it, installed once the batch is complete.
void VideoDownloadManager::handleRetryList(RequestResult result, const std::shared_ptr<Run>& run)
{
    auto failed = [weak = weak_from_this(), run](const AnyError& error) {
        run->end();
        if (const auto self = weak.lock())
            self->retryFailed(error);
    };
    if (result.isFailure())
        return failed(*result.failureError());
    auto items = decodeMediaList(bodyText(result.value()));
    if (items.isFailure())
        return failed(items.error());
    clearCache();
    downloadZMMItems(std::move(items.value()), platform::Progress::make(-1),
        [weak = weak_from_this(), run, failed](ItemsResult outcome) {
            if (outcome.isFailure())
                return failed(outcome.error());
            const auto self = weak.lock();
            if (!self)
                return run->end();
            storeAttractLoopExpiry(outcome.value(), *self->collaborators_.session);
            if (self->collaborators_.videoManager)
                self->collaborators_.videoManager->installVideos();
            run->end();
            self->cancelDownloadRetry();
        });
}

void VideoDownloadManager::downloadZMMItems(
    std::vector<ZMMItem> items, std::shared_ptr<platform::Progress> totalProgress, ItemsCompletion completion)
{
    auto refuse = [&](const AnyError& error) {
        sendEvent(ui::SystemEventType::error, "Error: " + error.description());
        completion(ItemsResult::failure(error));
    };

    std::int64_t files = 0;
    for (const auto& item : items)
        files += static_cast<std::int64_t>(item.zmmFiles.size() + item.playlistMetadataFiles.size());
    totalProgress->setTotalUnitCount(files * 2);

    // A published name is joined onto the folder and a missing address would leave a hole in the
    // batch: both are refused before anything is fetched.
    if (auto unsafe = checkMediaFiles(items))
        return refuse(*unsafe);

    foundation::TaskSequencer sequencer;
    auto cdn = std::make_shared<VastelCDNManager>(collaborators_.cdnConfiguration, std::nullopt,
        std::make_shared<foundation::network::OSLogger>(), foundation::network::LogSettings::defaultSettings());

    auto addFile = [&](const fs::path& destination, const std::string& address,
                       const std::string& expectedHash) -> std::optional<AnyError> {
        auto download = sequencer.registerTask(std::nullopt, {}, [cdn, address, destination, totalProgress](auto done) {
            cdn->download(address, destination, totalProgress, std::move(done));
        });
        if (download.isFailure())
            return AnyError(download.error());
        auto verification = sequencer.registerTask(
            std::nullopt, {std::cref(download.value())}, [destination, expectedHash, totalProgress](auto done) {
                VastelCDNManager::verifyTask(destination, expectedHash, totalProgress, done);
            });
        if (verification.isFailure())
            return AnyError(verification.error());
        return std::nullopt;
    };

    for (const auto& item : items) {
        const auto folder = VideoManager::typeFolder(downloadArea_, item.type);
        std::error_code created;
        fs::create_directories(folder, created);
        if (created)
            return refuse(AnyError(created));
        for (const auto& file : item.zmmFiles) {
            if (auto error = addFile(folder / file.zmmFileName, file.cdnUrl, file.md5))
                return refuse(*error);
        }
        for (const auto& file : item.playlistMetadataFiles) {
            if (auto error = addFile(folder / file.playlistMetadataFileName, file.cdnUrl, file.md5))
                return refuse(*error);
        }
    }

    auto report = [](const foundation::TaskExecutable& task, double duration, float progress) {
        Log::debug([&] {
            return "report: " + formatted("%.3f", duration) + " s " + formatted("%.0f", progress * 100.0)
                + "% taskExecutable: " + task.description().value_or("nil");
        });
    };
    auto cancelled
        = [] { Log::info(*Log::logManager(), Log::name(), true, std::string("Cancelled sequence ") + sequenceName); };
    auto finished = [weak = weak_from_this(), sequencer, cdn, totalProgress, items, completion](
                        const foundation::TaskSequencer::SequenceReport& result) {
        if (result.outcome.isFailure()) {
            const auto error = *result.outcome.error();
            const auto lastTask = result.lastTask ? result.lastTask->description().value_or("nil") : "nil";
            sendEvent(ui::SystemEventType::error,
                std::string("Failed to complete sequence ") + sequenceName + " failed: " + error.description()
                    + " lastTask: " + lastTask + " totalDuration " + formatted("%.3f", result.totalDuration) + " s");
            completion(ItemsResult::failure(error));
            return;
        }
        Log::debug([&] {
            return std::string("Completed sequence ") + sequenceName + " totalDuration "
                + formatted("%.3f", result.totalDuration) + " s";
        });
        Log::debug([&] {
            return "downloadProgress.fractionCompleted " + formatted("%.3f", totalProgress->fractionCompleted());
        });
        if (const auto self = weak.lock())
            self->cancelDownloadRetry();
        completion(ItemsResult::success(items));
    };
    if (auto refused = sequencer.execute(std::move(report), std::move(cancelled), std::move(finished)))
        return refuse(AnyError(*refused));
}

void VideoDownloadManager::clearCache()
{
    std::error_code error;
    if (fs::exists(downloadArea_, error)) {
        Log::debug([&] { return "Will delete dir: " + downloadArea_.string(); });
        fs::remove_all(downloadArea_, error);
    }
    if (!error)
        fs::create_directories(downloadArea_, error);
    if (error)
        sendEvent(ui::SystemEventType::error, "Video clear cache error: " + error.message());
}

std::vector<ZMMItem> VideoDownloadManager::filterExpiredItems(const std::vector<ZMMItem>& items)
{
    const auto today = localDay(std::chrono::system_clock::to_time_t(platform::Clock::current().now()));
    std::vector<ZMMItem> kept;
    for (const auto& item : items) {
        if (!item.expirationDate || localDay(static_cast<std::time_t>(*item.expirationDate)) >= today)
            kept.push_back(item);
    }
    return kept;
}

void VideoDownloadManager::storeAttractLoopExpiry(const std::vector<ZMMItem>& items, Session& session)
{
    for (const auto& item : items) {
        if (item.type == ZMMItem::ZMMType::current) {
            session.setAttractLoopExpiryTimestamp(item.expirationDate);
            return;
        }
    }
}

} // namespace vitrane::app
