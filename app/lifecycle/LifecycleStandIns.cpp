#include "app/lifecycle/LifecycleStandIns.h"

#include "app/ports/BasePushManager.h"
#include "app/ports/LifecyclePorts.h"
#include "content/archive/PackageArchiveReader.h"

namespace vitrane::app {

namespace {

class NullContentController final : public LifecycleContentController {
public:
    void refreshViews(std::function<void()> completion) override { completion(); }
    void flipContent(std::function<void()> completion) override { completion(); }
};

class NullStoreStatus final : public LifecycleStoreStatus {
public:
    void saveStoreHours(const vitrane::core::Store::StoreHours&) override { }
};

class NullRootView final : public LifecycleRootView {
public:
    std::shared_ptr<vitrane::core::Package> currentPackage() override { return nullptr; }
    bool recreatePreloadableWebViews() override { return false; }
};

class NullWebContent final : public LifecycleWebContent {
public:
    void startSession(const std::string&, const std::string&) override { }
    void stopAndCleanup() override { }
};

class NullLogTimers final : public LifecycleLogTimers {
public:
    void startAnalyticsUploadTimer() override { }
    void startHealthCheckTimer() override { }
    void startSystemEventUploadTimer() override { }
    void installSystemEventLogger() override { }
};

class NullVideoDownloads final : public LifecycleVideoDownloads {
public:
    void downloadVideos(const std::string&, const std::string&, const std::string&,
        std::function<void(std::optional<std::string>)> completion) override
    {
        completion(std::nullopt);
    }
};

class NullVideos final : public LifecycleVideos {
public:
    void deleteZMMVideos() override { }
    void installVideos() override { }
    void removeExistingVideos() override { }
};

class NullPackageDownloads final : public LifecyclePackageDownloads { };
class NullRuntimePreviewSettings final : public LifecycleRuntimePreviewSettings { };
class NullBuilderPackageLoader final : public LifecycleBuilderPackageLoader { };

class NullPushManager final : public BasePushManager {
public:
    void verifyContentStatus() override { }
    void sendPushToken() override { }
    void packageFlipDidFinish(bool) override { }
};

} // namespace

std::shared_ptr<LifecycleContentController> LifecycleStandIns::contentController()
{
    return std::make_shared<NullContentController>();
}

std::shared_ptr<LifecycleStoreStatus> LifecycleStandIns::storeStatus()
{
    return std::make_shared<NullStoreStatus>();
}

std::shared_ptr<LifecycleRootView> LifecycleStandIns::rootView()
{
    return std::make_shared<NullRootView>();
}

std::shared_ptr<LifecycleWebContent> LifecycleStandIns::webContent()
{
    return std::make_shared<NullWebContent>();
}

std::shared_ptr<LifecycleLogTimers> LifecycleStandIns::logTimers()
{
    return std::make_shared<NullLogTimers>();
}

std::shared_ptr<LifecycleVideoDownloads> LifecycleStandIns::videoDownloads()
{
    return std::make_shared<NullVideoDownloads>();
}

std::shared_ptr<LifecycleVideos> LifecycleStandIns::videos()
{
    return std::make_shared<NullVideos>();
}

std::shared_ptr<LifecyclePackageDownloads> LifecycleStandIns::packageDownloads()
{
    return std::make_shared<NullPackageDownloads>();
}

std::shared_ptr<LifecycleRuntimePreviewSettings> LifecycleStandIns::runtimePreviewSettings()
{
    return std::make_shared<NullRuntimePreviewSettings>();
}

std::shared_ptr<LifecycleBuilderPackageLoader> LifecycleStandIns::builderPackageLoader()
{
    return std::make_shared<NullBuilderPackageLoader>();
}

std::shared_ptr<BasePushManager> LifecycleStandIns::pushManager()
{
    return std::make_shared<NullPushManager>();
}

std::shared_ptr<const vitrane::core::PackageArchiveReader> LifecycleStandIns::packageArchiveReader()
{
    return std::make_shared<vitrane::core::PackageArchiveReader>();
}

} // namespace vitrane::app
