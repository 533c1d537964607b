#include "app/preview/AttractLoopPorts.h"

#include <utility>

#include "app/videos/VideoDownloadManager.h"
#include "app/videos/VideoManager.h"

namespace vitrane::app {

LifecycleVideoDownloadsAdapter::LifecycleVideoDownloadsAdapter(std::shared_ptr<VideoDownloadManager> manager)
    : manager_(std::move(manager))
{
}

void LifecycleVideoDownloadsAdapter::downloadVideos(const std::string&, const std::string&,
    const std::string& zmmDeviceType, std::function<void(std::optional<std::string> error)> completion)
{
    manager_->downloadVideos(VideoDownloadManager::ZMMDeviceType{zmmDeviceType},
        [completion = std::move(completion)](VideoDownloadManager::ItemsResult result) {
            if (!completion)
                return;
            completion(result.isFailure() ? std::optional<std::string>(result.error().description()) : std::nullopt);
        });
}

LifecycleVideosAdapter::LifecycleVideosAdapter(std::shared_ptr<VideoManager> manager)
    : manager_(std::move(manager))
{
}

void LifecycleVideosAdapter::deleteZMMVideos()
{
    manager_->deleteZMMVideos();
}

void LifecycleVideosAdapter::installVideos()
{
    manager_->installVideos();
}

void LifecycleVideosAdapter::removeExistingVideos()
{
    manager_->removeExistingVideos();
}

} // namespace vitrane::app
