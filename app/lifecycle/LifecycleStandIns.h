#pragma once

#include <memory>

namespace vitrane::core {
struct PackageArchiveReader;
}

namespace vitrane::app {

class BasePushManager;
class LifecycleBuilderPackageLoader;
class LifecycleContentController;
class LifecycleLogTimers;
class LifecyclePackageDownloads;
class LifecycleRootView;
class LifecycleRuntimePreviewSettings;
class LifecycleStoreStatus;
class LifecycleVideoDownloads;
class LifecycleVideos;
class LifecycleWebContent;

// What a lifecycle holds for a port it was not given: objects that do nothing and complete at
// once (a video download reports no error, a builder package load is only reported as started),
// kept apart from the lifecycle so that it makes none of what it holds. The assembly gives the
// real ones; a lifecycle made for its sequences alone keeps these.
struct LifecycleStandIns {
    static std::shared_ptr<LifecycleContentController> contentController();
    static std::shared_ptr<LifecycleStoreStatus> storeStatus();
    static std::shared_ptr<LifecycleRootView> rootView();
    static std::shared_ptr<LifecycleWebContent> webContent();
    static std::shared_ptr<LifecycleLogTimers> logTimers();
    static std::shared_ptr<LifecycleVideoDownloads> videoDownloads();
    static std::shared_ptr<LifecycleVideos> videos();
    static std::shared_ptr<LifecyclePackageDownloads> packageDownloads();
    static std::shared_ptr<LifecycleRuntimePreviewSettings> runtimePreviewSettings();
    static std::shared_ptr<LifecycleBuilderPackageLoader> builderPackageLoader();
    static std::shared_ptr<BasePushManager> pushManager();
    // A reader with empty caches, for a lifecycle that was given no factory of its own.
    static std::shared_ptr<const vitrane::core::PackageArchiveReader> packageArchiveReader();
};

} // namespace vitrane::app
