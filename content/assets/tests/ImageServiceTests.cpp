#include <gtest/gtest.h>

#include <atomic>

#include "content/assets/ImageService.h"
#include "content/assets/tests/AssetTestSupport.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/model/QuelmProject.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/layout/DecodedImage.h"
#include "testsupport/MainLoop.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

using namespace vitrane::core;
using vitrane::core::assettest::AssetServer;
using vitrane::core::assettest::AssetServerAdapter;
using vitrane::core::assettest::FolderPackage;
using vitrane::core::assettest::pictureBytes;
using vitrane::core::assettest::readAll;
namespace fs = std::filesystem;

namespace {

// The lines logged at a level while alive.
class ServiceLogCapture {
public:
    ServiceLogCapture()
    {
        using namespace foundation::logging;
        manager_->updateLogger(LogName::root(), Configuration::make(Level::trace, {appender_}), MutexPolicy::none());
        Log::configure(manager_, LogName::root());
    }
    ~ServiceLogCapture()
    {
        foundation::logging::Log::configure(
            foundation::logging::LogManager::shared(), foundation::logging::LogName::root());
    }
    ServiceLogCapture(const ServiceLogCapture&) = delete;
    ServiceLogCapture& operator=(const ServiceLogCapture&) = delete;

    bool contains(foundation::logging::Level level, const std::string& text) const
    {
        for (const auto& entry : appender_->currentEntries())
            if (entry->context().level == level && entry->message().find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    std::shared_ptr<foundation::logging::LogManager> manager_ = foundation::logging::LogManager::make();
    std::shared_ptr<foundation::logging::EntryListAppender> appender_
        = std::make_shared<foundation::logging::EntryListAppender>();
};

// One completion's outcome, waited for on the main loop.
struct Outcome {
    std::atomic<int> calls{0};
    std::optional<fs::path> file;
    ImageService::Image image;
    ImageService::Failure failure;
    bool onMain = false;
    std::vector<Asset> assetsSeen;

    ImageService::FileCompletion fileCompletion(std::shared_ptr<Package> package = nullptr)
    {
        return [this, package](std::optional<fs::path> file, ImageService::Failure failure) {
            this->file = std::move(file);
            this->failure = std::move(failure);
            onMain = platform::DispatchQueue::isMainThread();
            if (package && onMain)
                assetsSeen = package->assets;
            ++calls;
        };
    }
    std::function<void(ImageService::Image, std::optional<fs::path>, ImageService::Failure)> webCompletion(
        std::shared_ptr<Package> package = nullptr)
    {
        return [this, package](ImageService::Image image, std::optional<fs::path> file, ImageService::Failure failure) {
            this->image = std::move(image);
            this->file = std::move(file);
            this->failure = std::move(failure);
            onMain = platform::DispatchQueue::isMainThread();
            if (package && onMain)
                assetsSeen = package->assets;
            ++calls;
        };
    }
    bool wait()
    {
        return testsupport::runMainLoopUntil([this] { return calls.load() > 0; });
    }
    std::optional<ImageServiceError> error() const
    {
        if (!failure)
            return std::nullopt;
        const auto* own = failure->as<ImageServiceError>();
        return own ? std::optional(*own) : std::nullopt;
    }
};

// Counts the notifications of one name posted on the main thread.
class PostCounter {
public:
    explicit PostCounter(std::string_view name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
            std::string(name), {}, std::nullopt, [this](const auto&) {
                if (platform::DispatchQueue::isMainThread())
                    ++posts;
            }))
    {
    }
    ~PostCounter() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
    PostCounter(const PostCounter&) = delete;
    PostCounter& operator=(const PostCounter&) = delete;
    std::atomic<int> posts{0};

private:
    platform::NotificationObserverToken token_;
};

class ImageServiceFetches : public ::testing::Test {
protected:
    std::shared_ptr<ImageService> serviceFor(const AssetServer& server)
    {
        return std::make_shared<ImageService>(
            NetworkRequestManager::make(std::make_shared<AssetServerAdapter>(server.baseURL()), 10.0));
    }

    FolderPackage fixture;
};

} // namespace

TEST_F(ImageServiceFetches, ProjectFetchesRefusedBeforeTheNetwork)
{
    AssetServer server({{"asset:/a.png", {200, pictureBytes()}}});
    const ServiceLogCapture logs;
    const testsupport::SystemEventRecorder events;

    auto service = serviceFor(server);
    service->setAllowDownloadingProjectAssets(false);
    Outcome disabled;
    service->fetchAsset(ImageService::ItemType::Image, 7, "a.png", "id", fixture.package, disabled.fileCompletion());
    ASSERT_TRUE(disabled.wait());
    EXPECT_FALSE(disabled.file || disabled.failure);
    EXPECT_TRUE(logs.contains(foundation::logging::Level::warning, "Missing asset path: a.png identifier: id"));

    service->setAllowDownloadingProjectAssets(true);
    auto settings = fixture.package->settings();
    settings->setQuelmProject(
        std::make_shared<QuelmProject>(DSGroup{}, 7, "p", "", std::vector<std::string>{}, ProjectContentSource::kyCMS));
    Outcome kyCMS;
    service->fetchAsset(ImageService::ItemType::Image, 7, "a.png", "id", fixture.package, kyCMS.fileCompletion());
    ASSERT_TRUE(kyCMS.wait());
    EXPECT_FALSE(kyCMS.file || kyCMS.failure);
    EXPECT_TRUE(logs.contains(foundation::logging::Level::error, "No asset found for: a.png"));

    settings->setQuelmProject(QuelmProject::empty());
    auto unconfigured = std::make_shared<ImageService>();
    Outcome video;
    unconfigured->fetchVideo(
        ImageService::AssetFetch::quelmVideo(7, "v.mp4", "id", fixture.package), video.fileCompletion());
    ASSERT_TRUE(video.wait());
    EXPECT_FALSE(video.file || video.failure);
    const auto messages = events.messages();
    EXPECT_NE(std::ranges::find(messages, "The Video Service is unconfigured."), messages.end());

    // The wrong kind for the operation.
    Outcome wrongImage;
    Outcome wrongVideo;
    service->fetchImage(ImageService::AssetFetch::quelmVideo(7, "a.png", "id", fixture.package),
        [&](ImageService::Image image, ImageService::Failure failure) {
            wrongImage.webCompletion()(std::move(image), std::nullopt, std::move(failure));
        });
    service->fetchVideo(ImageService::AssetFetch::directImage(server.url("/x.png"), fixture.package, false),
        wrongVideo.fileCompletion());
    EXPECT_EQ(wrongImage.error(), ImageServiceError::unknown);
    EXPECT_EQ(wrongVideo.error(), ImageServiceError::unknown);

    EXPECT_EQ(server.requests(), 0);
    EXPECT_TRUE(fs::is_empty(fixture.assets()));
}

TEST_F(ImageServiceFetches, ProjectAssetLandsInItsFolderOnceAtATime)
{
    AssetServer server({{"asset:/img/a.png", {200, pictureBytes(), "", true}}});
    auto service = serviceFor(server);
    const PostCounter posts(ImageService::imageDataChangedNotification);

    Outcome first;
    service->fetchAsset(
        ImageService::ItemType::Image, 7, "img/a.png", "id", fixture.package, first.fileCompletion(fixture.package));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return service->isDownloading("img/a.png"); }));
    Outcome second;
    service->fetchAsset(ImageService::ItemType::Image, 7, "img/a.png", "id", fixture.package, second.fileCompletion());
    ASSERT_TRUE(second.wait());
    EXPECT_EQ(second.error(), ImageServiceError::downloadAlreadyInProgress);

    server.release();
    ASSERT_TRUE(first.wait());
    EXPECT_FALSE(first.failure);
    EXPECT_EQ(first.file, fixture.assets() / "img/a.png");
    EXPECT_EQ(readAll(fixture.assets() / "img/a.png"), pictureBytes());
    // Completed on the main queue after the rescan, the key already free.
    EXPECT_TRUE(first.onMain);
    ASSERT_EQ(first.assetsSeen.size(), 1u);
    EXPECT_EQ(first.assetsSeen.front().name, "a");
    EXPECT_FALSE(service->isDownloading("img/a.png"));
    EXPECT_EQ(posts.posts.load(), 1);

    Outcome again;
    service->fetchImage(ImageService::AssetFetch::quelmImage(7, "img/a.png", "id", fixture.package),
        [&](ImageService::Image image, ImageService::Failure failure) {
            again.webCompletion()(std::move(image), std::nullopt, std::move(failure));
        });
    ASSERT_TRUE(again.wait());
    ASSERT_TRUE(again.image);
    EXPECT_EQ(again.image->size().width, 1);
}

TEST_F(ImageServiceFetches, ProjectAnswersThatAreNoAssetAreNotWritten)
{
    AssetServer server(
        {{"asset:/missing.png", {404, "<html>not found</html>"}}, {"asset:/broken.png", {500, "<html>oops</html>"}},
            {"asset:/page.png", {200, "<html>a page</html>"}}, {"asset:/clip.mp4", {200, "not checked"}}});
    auto service = serviceFor(server);
    struct Case {
        std::string path;
        ImageService::ItemType type;
        std::optional<ImageServiceError> error;
        bool failed;
    };
    for (const auto& [path, type, error, failed] : std::vector<Case>{
             {"missing.png", ImageService::ItemType::Image, std::nullopt, true},
             {"broken.png", ImageService::ItemType::Image, std::nullopt, true},
             {"page.png", ImageService::ItemType::Image, ImageServiceError::notAPicture, true},
             {"../outside.png", ImageService::ItemType::Image, ImageServiceError::outsideAssetsFolder, true},
             {"/etc/outside.png", ImageService::ItemType::Image, ImageServiceError::outsideAssetsFolder, true},
             {"clip.mp4", ImageService::ItemType::Video, std::nullopt, false},
         }) {
        Outcome outcome;
        service->fetchAsset(type, 7, path, "id", fixture.package, outcome.fileCompletion());
        ASSERT_TRUE(outcome.wait()) << path;
        EXPECT_EQ(outcome.failure.has_value(), failed)
            << path << (outcome.failure ? outcome.failure->description() : "");
        if (error) {
            EXPECT_EQ(outcome.error(), error) << path;
        }
        EXPECT_EQ(outcome.file.has_value(), !failed) << path;
        EXPECT_EQ(fs::exists(fixture.assets() / path), !failed) << path;
        EXPECT_FALSE(service->isDownloading(path)) << path;
    }
    EXPECT_FALSE(fs::exists(fixture.folder.path() / "outside.png"));
}

TEST_F(ImageServiceFetches, WebAddressIsCachedInItsFolder)
{
    AssetServer server({{"/img/a.png", {200, pictureBytes(), "attachment; filename=\"../../evil.png\""}},
        {"/v/clip", {200, "movie"}}});
    auto service = serviceFor(server);
    service->setWebClient(std::make_shared<foundation::network::NetworkManager>());
    const auto url = server.url("/img/a.png");
    const auto folder = fixture.assets() / "http" / "127.0.0.1" / "img/a.png";

    Outcome first;
    service->fetchAsset(
        ImageService::ItemType::Image, fixture.package, url, false, first.webCompletion(fixture.package));
    ASSERT_TRUE(first.wait());
    EXPECT_FALSE(first.failure);
    ASSERT_TRUE(first.image);
    // The suggested name, reduced to its base name, inside the address's folder.
    EXPECT_EQ(first.file, folder / "evil.png");
    EXPECT_EQ(readAll(folder / "evil.png"), pictureBytes());
    EXPECT_TRUE(first.onMain);
    EXPECT_EQ(first.assetsSeen.size(), 1u);
    EXPECT_FALSE(service->isDownloading(url));
    EXPECT_EQ(server.requests(), 1);

    Outcome cached;
    service->fetchAsset(ImageService::ItemType::Image, fixture.package, url, false, cached.webCompletion());
    ASSERT_TRUE(cached.wait());
    EXPECT_TRUE(cached.image);
    EXPECT_EQ(server.requests(), 1);

    Outcome fresh;
    service->fetchAsset(ImageService::ItemType::Image, fixture.package, url, true, fresh.webCompletion());
    ASSERT_TRUE(fresh.wait());
    EXPECT_TRUE(fresh.image);
    EXPECT_EQ(server.requests(), 2);

    Outcome video;
    service->fetchVideo(
        ImageService::AssetFetch::directVideo(server.url("/v/clip"), fixture.package, false), video.fileCompletion());
    ASSERT_TRUE(video.wait());
    EXPECT_EQ(video.file, fixture.assets() / "http/127.0.0.1/v/clip/video.mp4");
    Outcome cachedVideo;
    service->fetchVideo(ImageService::AssetFetch::directVideo(server.url("/v/clip"), fixture.package, false),
        cachedVideo.fileCompletion());
    ASSERT_TRUE(cachedVideo.wait());
    EXPECT_EQ(cachedVideo.file, video.file);
    EXPECT_EQ(server.requests(), 3);

    Outcome file;
    service->fetchAsset(
        ImageService::ItemType::Image, fixture.package, "file:///etc/hosts", false, file.webCompletion());
    ASSERT_TRUE(file.wait());
    EXPECT_FALSE(file.image || file.file || file.failure);
}

TEST_F(ImageServiceFetches, WebAnswersThatAreNoAssetAreNotCached)
{
    AssetServer server({{"/e404.png", {404, "<html>gone</html>"}}, {"/e500.png", {500, "<html>oops</html>"}},
        {"/page.png", {200, "<html>a page</html>"}}, {"/blocked.png", {200, pictureBytes()}}});
    auto service = serviceFor(server);
    // The cache folder of this address cannot be made: a file is in its place.
    std::filesystem::create_directories(fixture.assets() / "http/127.0.0.1");
    std::ofstream(fixture.assets() / "http/127.0.0.1/blocked.png") << "";
    fs::permissions(fixture.assets() / "http/127.0.0.1/blocked.png", fs::perms::none);
    struct Case {
        std::string path;
        std::optional<ImageServiceError> error;
    };
    for (const auto& [path, error] :
        std::vector<Case>{{"/e404.png", ImageServiceError::badResponse}, {"/e500.png", ImageServiceError::badResponse},
            {"/page.png", ImageServiceError::notAPicture}, {"/blocked.png", ImageServiceError::writeFailed}}) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            Outcome outcome;
            service->fetchAsset(
                ImageService::ItemType::Image, fixture.package, server.url(path), false, outcome.webCompletion());
            ASSERT_TRUE(outcome.wait()) << path;
            EXPECT_EQ(outcome.error(), error) << path;
            EXPECT_FALSE(outcome.image || outcome.file) << path;
            EXPECT_FALSE(service->isDownloading(server.url(path))) << path;
        }
    }
    // Nothing was kept, so every attempt asked the server again.
    EXPECT_EQ(server.requests(), 8);
    EXPECT_FALSE(fs::exists(fixture.assets() / "http/127.0.0.1/e404.png"));
    EXPECT_FALSE(fs::exists(fixture.assets() / "http/127.0.0.1/page.png"));
}

TEST_F(ImageServiceFetches, WebCacheFoldersThatLeadOutAreNeitherMadeNorWritten)
{
    AssetServer server({{"/img/out.png", {200, pictureBytes()}}, {"/away/new/a.png", {200, pictureBytes()}},
        {"/img/inner.png", {200, pictureBytes()}}, {"/v/out", {200, "movie"}}});
    auto service = serviceFor(server);
    const auto host = fixture.assets() / "http" / "127.0.0.1";
    const auto elsewhere = fixture.folder.path() / "elsewhere";
    fs::create_directories(host / "img");
    fs::create_directories(host / "v");
    fs::create_directories(elsewhere);
    fs::create_directories(fixture.assets() / "inner");
    // The address's own folder, a folder on its way and a folder that stays inside are links.
    fs::create_directory_symlink(elsewhere, host / "img/out.png");
    fs::create_directory_symlink(elsewhere, host / "away");
    fs::create_directory_symlink(fixture.assets() / "inner", host / "img/inner.png");
    fs::create_directory_symlink(elsewhere, host / "v/out");
    struct Case {
        std::string path;
        ImageService::ItemType type;
        std::optional<ImageServiceError> error;
    };
    for (const auto& [path, type, error] :
        std::vector<Case>{{"/img/out.png", ImageService::ItemType::Image, ImageServiceError::outsideAssetsFolder},
            {"/away/new/a.png", ImageService::ItemType::Image, ImageServiceError::outsideAssetsFolder},
            {"/v/out", ImageService::ItemType::Video, ImageServiceError::outsideAssetsFolder},
            {"/img/inner.png", ImageService::ItemType::Image, std::nullopt}}) {
        Outcome outcome;
        service->fetchAsset(type, fixture.package, server.url(path), true, outcome.webCompletion());
        ASSERT_TRUE(outcome.wait()) << path;
        EXPECT_EQ(outcome.error(), error) << path;
        EXPECT_EQ(outcome.file.has_value(), !error) << path;
        EXPECT_FALSE(service->isDownloading(server.url(path))) << path;
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(readAll(fixture.assets() / "inner/image.jpeg"), pictureBytes());
    // No download is left behind in the assets folder.
    for (const auto& entry : fs::directory_iterator(fixture.assets()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}
