#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/AnalyticsAppEvent.h"
#include "app/document/Document.h"
#include "app/lifecycle/tests/StartupTestSupport.h"
#include "app/ports/LifecyclePorts.h"
#include "app/preview/AttractLoopPorts.h"
#include "app/preview/BridgeMessageHandler.h"
#include "app/preview/BuilderPackageLoader.h"
#include "app/session/Session.h"
#include "app/shell/ContentController.h"
#include "app/shell/ContentControllerPorts.h"
#include "app/shell/RootViewController.h"
#include "app/shell/WindowManager.h"
#include "app/videos/VideoDownloadManager.h"
#include "app/videos/VideoManager.h"
#include "content/package/OnDevicePreviewSettings.h"
#include "foundation/utilities/UUID.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/WindowTestSupport.h"

namespace preview_tests {

namespace fs = std::filesystem;

inline std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

inline void writeText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The example package's manifest identifier.
inline const std::string exampleIdentifier = "5A3C9E10-7B2D-4F1A-9C8E-0D1F2A3B4C5D";
inline const std::string mediaListPath = "/api/v1/zmm/content";

// The display layer is made after the lifecycle that reaches it: these forward to what the test
// sets once the lifecycle exists.
class LateRootView final : public vitrane::app::LifecycleRootView {
public:
    std::shared_ptr<vitrane::app::RootViewController> root;
    std::shared_ptr<vitrane::core::Package> currentPackage() override
    {
        return root ? root->currentPackage() : nullptr;
    }
    bool recreatePreloadableWebViews() override { return root && root->recreatePreloadableWebViews(); }
};

class LateVideoDownloads final : public vitrane::app::LifecycleVideoDownloads {
public:
    std::shared_ptr<vitrane::app::LifecycleVideoDownloads> inner;
    std::vector<std::string> deviceTypes;
    void downloadVideos(const std::string& storeNumber, const std::string& productType, const std::string& type,
        std::function<void(std::optional<std::string>)> completion) override
    {
        deviceTypes.push_back(type);
        inner->downloadVideos(storeNumber, productType, type, std::move(completion));
    }
};

class LateVideos final : public vitrane::app::LifecycleVideos {
public:
    std::shared_ptr<vitrane::app::LifecycleVideos> inner;
    void deleteZMMVideos() override { inner->deleteZMMVideos(); }
    void installVideos() override { inner->installVideos(); }
    void removeExistingVideos() override { inner->removeExistingVideos(); }
};

// The bootstrap cannot be run without staff: the settings it was started with are kept.
class RecordingBootstrap final : public vitrane::app::LifecyclePackageDownloads {
public:
    std::vector<vitrane::core::OnDevicePreviewSettings> started;
    void startBootstrap(const vitrane::core::OnDevicePreviewSettings& settings) override { started.push_back(settings); }
};

// The idle-device manager's record of interactions.
class RecordingIdle final : public vitrane::app::LifecycleIdleDevice {
public:
    std::vector<double> interactions;
    int validations = 0;
    std::optional<double> systemIdleTime() override { return std::nullopt; }
    void markDeviceIdle(double) override { }
    void setLastUserInteraction(double mediaTime) override { interactions.push_back(mediaTime); }
    void validateIdleTime() override { ++validations; }
};

class RecordingStoreStatus final : public vitrane::app::LifecycleStoreStatus {
public:
    RecordingIdle idle;
    void saveStoreHours(const vitrane::core::Store::StoreHours&) override { }
    vitrane::app::LifecycleIdleDevice* idleDeviceManager() override { return &idle; }
};

// The content controller's display is the root view controller in the program; the loader only
// clears the controller's display model, so nothing here acts.
class QuietDisplay final : public vitrane::app::ContentControllerDisplay {
public:
    std::shared_ptr<vitrane::app::Document> currentDocument() override { return nullptr; }
    std::shared_ptr<vitrane::app::Document> documentViewControllerDocument() override { return nullptr; }
    std::shared_ptr<vitrane::app::DocumentViewDisplayModel> displayModel() override { return nullptr; }
    void clearDocumentViewController() override { }
    void removeDocumentViewControllers() override { }
    void clearCurrentDocument() override { }
    void closeDocument(const std::shared_ptr<vitrane::app::Document>&) override { }
    foundation::Future<std::monostate> openDocument(const fs::path&, std::optional<foundation::UUID>) override
    {
        return foundation::Future<std::monostate>::withValue({});
    }
    foundation::Future<std::monostate> resetContent() override
    {
        return foundation::Future<std::monostate>::withValue({});
    }
    void showPage(const std::shared_ptr<vitrane::core::Page>&) override { }
    void showScreenSavers() override { }
    void closeScreenSavers() override { }
};

// A builder preview launched over the test content server: the example package copied into
// "Documents/BuilderPreviews" as "<UUID>.qvpkg" with its "<UUID>.rtps", the builder's launch
// defaults, the real root view controller, content controller and package loader on the private
// display, and the attract-loop managers over the server's media routes.
class PreviewFixture : public startup_tests::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
        packageURL_ = copyPackage(packageID_, "Desk");
        standard_->set("isBuilderPreviewMode", true);
        standard_->set("builderPreviewPackageURL", std::string("file://") + packageURL_.string());
        standard_->set("qvxAuthToken", std::string("builder-token"));
        standard_->set("deviceSharedSecretKey", std::string("builder-secret"));
        standard_->set("deviceID", std::string("12"));
        standard_->set(std::string(vitrane::app::selectedEnvironmentKey), std::string("PROD"));
        server_.script("GET", mediaListPath, testsupport::ScriptedAnswer{.status = 500, .body = "{}"});
    }

    void TearDown() override
    {
        if (windows_) {
            windows_->closeAllWindows();
            windows_->setDocument(nullptr);
        }
        if (root_)
            root_->closeCurrentDocument();
        root_.reset();
        content_.reset();
        windows_.reset();
        lateRoot_->root.reset();
        StartupFixture::TearDown();
    }

    fs::path previews() const { return temp_.path() / "Documents" / "BuilderPreviews"; }

    // The example package as "<id>.qvpkg" with its settings beside it, naming the media device type.
    fs::path copyPackage(const foundation::UUID& id, const std::string& deviceType)
    {
        const auto folder = previews() / (id.uuidString() + ".qvpkg");
        fs::create_directories(previews());
        fs::copy(VITRANE_EXAMPLE_PACKAGE, folder, fs::copy_options::recursive);
        auto settings = readText(fs::path(VITRANE_EXAMPLE_PACKAGE).replace_extension(".rtps"));
        const std::string empty = "\"zmmDeviceType\" : \"\"";
        const auto at = settings.find(empty);
        EXPECT_NE(at, std::string::npos);
        settings.replace(at, empty.size(), "\"zmmDeviceType\" : \"" + deviceType + "\"");
        writeText(previews() / (id.uuidString() + ".rtps"), settings);
        return folder;
    }

    std::shared_ptr<vitrane::app::Lifecycle> launchPreview()
    {
        using namespace vitrane::app;
        auto given = collaborators();
        given.rootViewController = lateRoot_;
        given.videoDownloadManager = downloads_;
        given.videoManager = videos_;
        given.downloadAndBootstrapManager = bootstrap_;
        given.storeStatusManager = storeStatus_;
        BuilderPackageLoader::Collaborators loader;
        loader.rootViewController = [this] { return root_; };
        loader.contentController = [this] { return content_; };
        given.builderPackageLoader = BuilderPackageLoader::make(std::move(loader));
        given.bridgeMessageHandler = BridgeMessageHandler::port();
        auto lifecycle = launch(std::move(given));
        lifecycle->setStartupFailureReporter([this](const std::string& reason) { failures_.push_back(reason); });
        makeDisplay(lifecycle);
        return lifecycle;
    }

    void makeDisplay(const std::shared_ptr<vitrane::app::Lifecycle>& lifecycle)
    {
        using namespace vitrane::app;
        WindowManager::Collaborators windows;
        windows.lifecycle = lifecycle;
        windows.logEvent = [](const AnalyticsAppEvent&) {};
        windows_ = WindowManager::make(std::move(windows));

        RootViewController::Collaborators root;
        root.lifecycle = lifecycle;
        root.windowManager = windows_;
        root.testPackageURL = [] { return std::optional<fs::path>(); };
        root.checkInstalledProfiles = [](const std::function<void(bool)>& answer) { answer(false); };
        root.documentCollaborators.loadPricing
            = [](LifecycleContext&, const std::shared_ptr<vitrane::core::Package>&, Document::PricingCompletion) {};
        root.localizer = [](std::string_view, std::string_view fallback) { return std::string(fallback); };
        root_ = RootViewController::make(std::move(root));
        lateRoot_->root = root_;

        ContentController::Collaborators content;
        content.display = std::make_shared<QuietDisplay>();
        content.lifecycle = lifecycle;
        content.session = lifecycle->session();
        content_ = ContentController::make(std::move(content));

        auto videoManager = std::make_shared<VideoManager>(
            VideoManager::Collaborators{lifecycle->session(), installedVideos(), downloadArea()});
        VideoDownloadManager::Collaborators download;
        download.session = lifecycle->session();
        download.requestManager = lifecycle->networkManager();
        download.videoManager = videoManager;
        download.productType = [] { return std::optional<std::string>("Abc12_3"); };
        download.downloadArea = downloadArea();
        download.cdnConfiguration = server_.sessionConfiguration();
        downloads_->inner = std::make_shared<LifecycleVideoDownloadsAdapter>(
            std::make_shared<VideoDownloadManager>(std::move(download)));
        videos_->inner = std::make_shared<LifecycleVideosAdapter>(videoManager);
    }

    fs::path installedVideos() const { return temp_.path() / "videos-installed"; }
    fs::path downloadArea() const { return temp_.path() / "videos-downloads"; }

    std::size_t mediaRequests() const { return server_.requests(mediaListPath).size(); }

    foundation::UUID packageID_ = foundation::UUID::random();
    fs::path packageURL_;
    std::shared_ptr<LateRootView> lateRoot_ = std::make_shared<LateRootView>();
    std::shared_ptr<LateVideoDownloads> downloads_ = std::make_shared<LateVideoDownloads>();
    std::shared_ptr<LateVideos> videos_ = std::make_shared<LateVideos>();
    std::shared_ptr<RecordingBootstrap> bootstrap_ = std::make_shared<RecordingBootstrap>();
    std::shared_ptr<RecordingStoreStatus> storeStatus_ = std::make_shared<RecordingStoreStatus>();
    std::shared_ptr<vitrane::app::WindowManager> windows_;
    std::shared_ptr<vitrane::app::RootViewController> root_;
    std::shared_ptr<vitrane::app::ContentController> content_;
    std::vector<std::string> failures_;
};

} // namespace preview_tests
