#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/videos/ZMMItem.h"
#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/network/NetworkManager.h"
#include "foundation/network/Session.h"
#include "foundation/sequencing/TaskOutcome.h"

namespace platform {
class DispatchSourceTimer;
class Progress;
} // namespace platform
namespace vitrane::core {
class NetworkRequestManager;
}

namespace vitrane::app {

class ConfigurationGetValueProtocol;
class Session;
class VideoManager;

// Refused: a media download was started while another one ran in this process. Both would empty
// and fill the same download area.
struct MediaDownloadInProgressError {
    std::string description() const { return "Another media download is in progress"; }
    bool operator==(const MediaDownloadInProgressError&) const = default;
};

// Fetches the attract-loop media list that the media server publishes for the store and device,
// downloads and verifies every listed file into the download area (a folder per type) and reports
// the batch; the push form installs it through the video manager. One per lifecycle (the
// bootstrap may make its own); used on the main thread, where every completion runs. One media
// download runs at a time in the process; another one is refused.
class VideoDownloadManager : public std::enable_shared_from_this<VideoDownloadManager> {
public:
    struct Collaborators {
        // Its standard defaults give "storeNumber" and keep "attractLoopExpiryTimestamp".
        std::shared_ptr<Session> session;
        std::shared_ptr<vitrane::core::NetworkRequestManager> requestManager;
        // Installs a completed push-form batch.
        std::shared_ptr<VideoManager> videoManager;
        // The device's model identifier; TamselKit's when not given.
        std::function<std::optional<std::string>()> productType;
        // The download area ("videos" of the user's cache folder when empty).
        std::filesystem::path downloadArea;
        // The session configuration of the content delivery network's downloads.
        foundation::network::SessionConfiguration cdnConfiguration
            = foundation::network::SessionConfiguration::defaultConfiguration();
        // Gives the pause before a retry, "VideoDownloadTimerInterval" (60 seconds when none).
        std::shared_ptr<const ConfigurationGetValueProtocol> configuration;
    };

    // The two ways a media download is asked for.
    struct ZMMDeviceType {
        std::string value;
    };
    struct NotifyUUID {
        std::string value;
    };

    using ItemsResult = foundation::Result<std::vector<ZMMItem>, foundation::AnyError>;
    using ItemsCompletion = std::function<void(ItemsResult)>;
    using Completion = std::function<void(foundation::TaskOutcome)>;

    explicit VideoDownloadManager(Collaborators collaborators);
    ~VideoDownloadManager();
    VideoDownloadManager(const VideoDownloadManager&) = delete;
    VideoDownloadManager& operator=(const VideoDownloadManager&) = delete;

    // For the bootstrap and the builder-preview update: the unexpired items of the store's list
    // for this device and media device type, downloaded and verified; nothing is installed.
    // Returns the batch's total progress at once (indeterminate until the files are counted). The
    // completion runs once: on the calling thread when no request is sent, else on the main queue.
    std::shared_ptr<platform::Progress> downloadVideos(ZMMDeviceType zmmDeviceType, ItemsCompletion completion);
    // For the content-status updates: every item of the update's list downloaded, verified and
    // installed. Any failure sends "download video bundle failed" and leaves the installed videos.
    // The completion runs once: on the calling thread when no request is sent, else on the main
    // queue (the list is handled there too).
    void downloadVideos(NotifyUUID notifyUUID, Completion completion);

    // Downloads every file of the items into its type's folder and checks its digest: a download
    // and a verification task per file (two units of the total progress each), all downloads at
    // once, the first failure ending the batch. Names and addresses are checked before anything is
    // fetched. The completion gets the same items, or the error.
    void downloadZMMItems(
        std::vector<ZMMItem> items, std::shared_ptr<platform::Progress> totalProgress, ItemsCompletion completion);

    // Empties the download area (leaving the folder). Failures are sent as error events.
    void clearCache();

    // The items whose expiry day, in the local calendar of the current clock, is not before
    // today, in their order.
    static std::vector<ZMMItem> filterExpiredItems(const std::vector<ZMMItem>& items);
    // Records the first current item's expiry under "attractLoopExpiryTimestamp" (removes the key
    // when it has none); without a current item nothing changes.
    static void storeAttractLoopExpiry(const std::vector<ZMMItem>& items, Session& session);

    // Set when a media list left no unexpired item; never cleared.
    bool isFailedWithNoVideoError() const { return isFailedWithNoVideoError_; }
    const std::filesystem::path& downloadArea() const { return downloadArea_; }
    // The media device type of the last device-type download.
    const std::optional<std::string>& surrogateDeviceTypeForDownload() const { return surrogateDeviceTypeForDownload_; }

    // --- Retries. The budget is 0 at creation and nothing in the application raises it, so a
    // failed media download is not repeated unless a caller grants retries and schedules one.

    int remainingDownloadRetries() const { return remainingDownloadRetries_; }
    // Sets the budget of retries (main thread).
    void setRemainingDownloadRetries(int retries) { remainingDownloadRetries_ = retries; }
    // With a budget above 0: replaces any pending retry with one that runs retryVideoDownload()
    // after "VideoDownloadTimerInterval" seconds. Called off the main thread it goes there first.
    void scheduleDownloadRetry();
    // Drops the retry timer; with no budget left it cancels. Otherwise sends "Video download
    // retry", takes one from the budget and repeats the media download of the remembered device
    // type as the push form does (every listed item, installed through the video manager). A
    // failure schedules the next retry and sends "Video download failed for retry with : " and the
    // error; a success cancels.
    void retryVideoDownload();
    // Only with a retry pending: sends "Cancel video download retry", sets the budget to 0 and
    // drops the timer. Called when the bootstrap starts its video download and after every
    // successful batch and push-form download.
    void cancelDownloadRetry();
    bool hasPendingDownloadRetry() const;

private:
    struct Run;

    std::shared_ptr<Run> beginRun();
    void handleDeviceTypeList(foundation::network::RequestResult result, const std::shared_ptr<Run>& run,
        const std::shared_ptr<platform::Progress>& total, const ItemsCompletion& completion);
    void handleUpdateList(
        foundation::network::RequestResult result, const std::shared_ptr<Run>& run, const Completion& completion);
    void handleRetryList(foundation::network::RequestResult result, const std::shared_ptr<Run>& run);
    void retryFailed(const foundation::AnyError& error);

    Collaborators collaborators_;
    std::filesystem::path downloadArea_;
    bool isFailedWithNoVideoError_ = false;
    std::optional<std::string> surrogateDeviceTypeForDownload_;
    int remainingDownloadRetries_ = 0;
    std::unique_ptr<platform::DispatchSourceTimer> downloadRetryTimer_;
};

} // namespace vitrane::app
