#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ports/LifecyclePorts.h"

namespace vitrane::app {

class VideoDownloadManager;
class VideoManager;

// The lifecycle's attract-loop download over the video download manager: the media list of the
// session's store for the manager's device and the given media device type, downloaded and
// verified (nothing installed). The store number and product type given are those the manager
// reads itself. Reports the failure's text, or nothing.
class LifecycleVideoDownloadsAdapter final : public LifecycleVideoDownloads {
public:
    explicit LifecycleVideoDownloadsAdapter(std::shared_ptr<VideoDownloadManager> manager);
    void downloadVideos(const std::string& storeNumber, const std::string& productType,
        const std::string& zmmDeviceType, std::function<void(std::optional<std::string> error)> completion) override;

private:
    std::shared_ptr<VideoDownloadManager> manager_;
};

// The lifecycle's installed attract loops over the video manager.
class LifecycleVideosAdapter final : public LifecycleVideos {
public:
    explicit LifecycleVideosAdapter(std::shared_ptr<VideoManager> manager);
    void deleteZMMVideos() override;
    void installVideos() override;
    void removeExistingVideos() override;

private:
    std::shared_ptr<VideoManager> manager_;
};

} // namespace vitrane::app
