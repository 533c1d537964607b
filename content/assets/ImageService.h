#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "content/package/PackageContentServices.h"
#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/future/Future.h"
#include "platform/support/FileDescriptor.h"

namespace foundation::network {
class NetworkManager;
}
namespace platform::ui {
class DecodedImage;
}

namespace vitrane::core {

class ActivityProgress;
class NetworkRequestManager;
class Package;
struct ContentDataEntry;

// Why a fetch brought no file. The first two are the service's own refusals; the others refuse
// what a server sent or what could not be kept, so that nothing unusable lands in a package.
enum class ImageServiceError {
    unknown, // the request's kind does not match the operation called
    downloadAlreadyInProgress,
    badResponse, // an answer outside 200-299
    tooLarge, // more than ImageService::maxDownloadBytes
    notAPicture, // an image download that does not decode
    outsideAssetsFolder, // a path that would leave the package's assets folder
    writeFailed,
};
std::string description(ImageServiceError error);

// Local copies of assets that came inside content archives. The application configures none.
class ContentArchiveService {
public:
    using ArchiveDownload = foundation::Result<std::monostate, foundation::AnyError>;
    using ArchiveLocation = foundation::Result<std::optional<std::filesystem::path>, foundation::AnyError>;

    virtual ~ContentArchiveService() = default;
    // Obtains the archive named by its file name, download address and checksum, reporting into
    // the node. A service that only knows archives already here refuses (the default).
    virtual foundation::Future<ArchiveDownload> downloadArchive(
        std::string fileName, std::string url, std::string checkSum, std::shared_ptr<ActivityProgress> progress);
    // Where that archive lies on this computer; none when it is not here (the default).
    virtual foundation::Future<ArchiveLocation> localArchiveURL(
        std::string fileName, std::string url, std::string checkSum);
    // The local file holding the asset at the relative path, or none.
    virtual foundation::Future<std::optional<std::filesystem::path>> localURL(std::string assetPath) = 0;
};

// Brings the images and videos a package binds, but does not carry, into its assets folder:
// marketing-project assets from the back end (a content archive first) and web addresses, each
// cached in a folder of its own. One shared instance; safe to call from any thread. Notifications
// and asset rescans run on the main queue; completions may run on any thread.
class ImageService : public ImageServicing, public std::enable_shared_from_this<ImageService> {
public:
    enum class ItemType { Image, Video };
    enum class Kind { quelmImage, quelmVideo, directImage, directVideo };
    struct ProjectAsset {
        std::int64_t project = 0;
        std::string path;
        std::string identifier;
        std::shared_ptr<Package> package;
    };
    struct WebAsset {
        std::string url;
        std::shared_ptr<Package> package;
        bool ignoringLocalCache = false;
    };
    // One request: a project asset for the two quelm kinds, a web address for the direct ones.
    struct AssetFetch {
        Kind kind = Kind::quelmImage;
        std::variant<ProjectAsset, WebAsset> asset;

        static AssetFetch quelmImage(
            std::int64_t project, std::string path, std::string identifier, std::shared_ptr<Package> package);
        static AssetFetch quelmVideo(
            std::int64_t project, std::string path, std::string identifier, std::shared_ptr<Package> package);
        static AssetFetch directImage(std::string url, std::shared_ptr<Package> package, bool ignoringLocalCache);
        static AssetFetch directVideo(std::string url, std::shared_ptr<Package> package, bool ignoringLocalCache);
    };

    using Failure = std::optional<foundation::AnyError>;
    using Image = std::shared_ptr<const platform::ui::DecodedImage>;
    using ImageCompletion = std::function<void(Image, Failure)>;
    using FileCompletion = std::function<void(std::optional<std::filesystem::path>, Failure)>;

    static constexpr std::string_view imageDataChangedNotification = "ImageService.imageDataChanged";
    static constexpr std::string_view videoDataChangedNotification = "ImageService.videoDataChanged";
    // The most a single downloaded asset may take.
    static constexpr std::uint64_t maxDownloadBytes = 256ull << 20;

    explicit ImageService(std::shared_ptr<NetworkRequestManager> networkManager = nullptr,
        std::shared_ptr<ContentArchiveService> contentArchiveService = nullptr,
        bool allowDownloadingProjectAssets = true, bool shouldNotifyAfterDownloads = true);
    ~ImageService() override;

    // Made on first use with the defaults and registered as the package's image service.
    static const std::shared_ptr<ImageService>& shared();

    std::shared_ptr<NetworkRequestManager> networkManager() const;
    std::shared_ptr<ContentArchiveService> contentArchiveService() const;
    // Requests already started keep the manager they read.
    void configure(std::shared_ptr<NetworkRequestManager> networkManager,
        std::shared_ptr<ContentArchiveService> contentArchiveService);
    // Web addresses are fetched through this client (a default one when none is set).
    void setWebClient(std::shared_ptr<foundation::network::NetworkManager> client);
    bool allowDownloadingProjectAssets() const;
    void setAllowDownloadingProjectAssets(bool allow);
    bool shouldNotifyAfterDownloads() const;
    void setShouldNotifyAfterDownloads(bool notify);
    // Holds notifications off while any hold is kept, whatever the flag says; overlapping
    // package downloads each take one instead of saving and restoring the flag. The files placed
    // meanwhile are announced once, on the main queue, when the last hold ends (the flag on).
    void beginNotificationHold();
    void endNotificationHold();
    // Whether the key (an asset path, or a web address) is being downloaded.
    bool isDownloading(const std::string& key) const;

    // Completions are optional everywhere and called exactly once.
    void fetchImage(const AssetFetch& fetch, ImageCompletion completion);
    void fetchVideo(const AssetFetch& fetch, FileCompletion completion);
    void fetchAsset(ItemType itemType, std::int64_t project, std::string path, std::string identifier,
        std::shared_ptr<Package> package, FileCompletion completion);
    // The image case hands over the decoded picture and its file; the video case the file.
    void fetchAsset(ItemType itemType, std::shared_ptr<Package> package, std::string url, bool ignoringLocalCache,
        std::function<void(Image, std::optional<std::filesystem::path>, Failure)> completion);

    // ---- the assets of content entries
    // Starts a fetch for each entry that names an asset and calls the completion on the main queue
    // once all have called back; the activity window moves by 50/N for each.
    void fetchAssets(std::vector<ContentDataEntry> entries, const std::shared_ptr<Package>& package,
        bool ignoringLocalCache, Completion completion) override;
    // How such a batch ends: the package rescanned when a file of the batch landed (the form
    // above), or in any case, for a caller that needs the list current afterwards and would
    // otherwise rescan again itself.
    enum class BatchRescan { whenPlaced, always };
    void fetchAssets(std::vector<ContentDataEntry> entries, const std::shared_ptr<Package>& package,
        bool ignoringLocalCache, BatchRescan rescan, Completion completion);

    // Lookups without network use; each path stays inside the package's assets folder.
    // Where the entry's asset lies: assets folder + the relative path the entry names.
    static std::optional<std::filesystem::path> localAssetURL(const ContentDataEntry& entry, const Package& package);
    // A text to find the entry's asset by: a cached file's name or path, else the entry's value.
    static std::string assetName(const ContentDataEntry& entry, const Package& package);
    // The URL text of the first asset of the package, in list order, whose path ends with the
    // text's whole path components ("1.png" finds ".../1.png", never ".../11.png").
    static std::optional<std::string> assetURL(std::string_view containing, const Package& package);
    static std::optional<std::string> assetURL(const std::string& identifier, const std::string& title,
        const std::string& value, const std::string& type, const Package& package);
    // The same, as a file path.
    static std::optional<std::filesystem::path> assetPath(std::string_view containing, const Package& package);

private:
    struct State;
    // The files a fetchAssets batch placed: rescanned and posted for once, when the batch ends.
    struct Landings {
        std::mutex mutex;
        std::vector<std::pair<std::shared_ptr<Package>, ItemType>> placed;
        // Parents of cache folders made and checked inside the assets folder during the batch.
        std::set<std::filesystem::path> checkedFolders;
        // Rescanned at the batch's end whether or not a file landed in it.
        std::shared_ptr<Package> rescanAlways;
    };
    using WebCompletion = std::function<void(Image, std::optional<std::filesystem::path>, Failure)>;
    void fetchProjectAsset(ItemType itemType, std::int64_t project, std::string path, std::string identifier,
        std::shared_ptr<Package> package, FileCompletion completion, std::shared_ptr<Landings> batch);
    void downloadProjectAsset(ItemType itemType, std::int64_t project, std::string path,
        std::shared_ptr<Package> package, FileCompletion completion, std::shared_ptr<Landings> batch);
    void fetchWebAsset(ItemType itemType, std::shared_ptr<Package> package, std::string url, bool ignoringLocalCache,
        WebCompletion completion, std::shared_ptr<Landings> batch);
    // A web address's request, from the answer on.
    struct WebDownload;
    // Hands over the file already cached in the address's folder; false when there is none.
    bool serveCachedWebAsset(ItemType itemType, const std::filesystem::path& assets,
        const std::filesystem::path& folder, const WebCompletion& complete);
    // The client web addresses are fetched through, made on first use.
    std::shared_ptr<foundation::network::NetworkManager> webClient();
    // Makes a web address's cache folder and opens it. Its parent
    // is made and checked inside the assets folder with links resolved (once per batch); the
    // folder itself is made there and opened without following a link, so files are written where
    // the check looked.
    static foundation::Result<platform::FileDescriptor, ImageServiceError> openCacheFolder(
        const std::filesystem::path& assets, const std::filesystem::path& folder, Landings* batch);
    void notifyAssetsChanged(const std::shared_ptr<Package>& package, ItemType itemType, bool rescanAlways);
    static void postChange(ItemType itemType);
    // On the main queue, for a file placed: posts, or keeps the post until the last hold ends.
    void announcePlaced(ItemType itemType);
    // A file is in place: rescans the package on the main queue, posts, then runs done there. In a
    // batch, done runs at once and the batch's end rescans and posts (settle).
    void landed(const std::shared_ptr<Package>& package, ItemType itemType, std::function<void()> done,
        const std::shared_ptr<Landings>& batch = nullptr);
    // On the main queue: one rescan per package the batch placed files in, then its posts.
    void settle(Landings& batch);
    bool claim(const std::string& key);
    void release(const std::string& key);

    std::unique_ptr<State> state_;
};

} // namespace vitrane::core
