#include "content/assets/ImageService.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "content/assets/AssetPaths.h"
#include "content/assets/PictureCheck.h"
#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/model/ContentDataEntry.h"
#include "content/model/QuelmProject.h"
#include "content/package/Package.h"
#include "content/package/PackageAssets.h"
#include "foundation/logging/Log.h"
#include "foundation/network/NetworkManager.h"
#include "foundation/network/Session.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/layout/DecodedImage.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

using foundation::logging::Log;

namespace network = foundation::network;

namespace {
constexpr double rescanGathering = 0.02;
}

std::string description(ImageServiceError error)
{
    switch (error) {
    case ImageServiceError::unknown:
        return "The request does not match the operation.";
    case ImageServiceError::downloadAlreadyInProgress:
        return "The asset is already being downloaded.";
    case ImageServiceError::badResponse:
        return "The server did not answer with the asset.";
    case ImageServiceError::tooLarge:
        return "The asset is larger than allowed.";
    case ImageServiceError::notAPicture:
        return "The downloaded image is not a picture.";
    case ImageServiceError::outsideAssetsFolder:
        return "The asset's path leaves the package's assets folder.";
    case ImageServiceError::writeFailed:
        return "The asset could not be written.";
    }
    return "Unknown image service error.";
}

namespace {

void sendError(std::string message)
{
    ui::SystemEventManager::shared()->send(ui::SystemEventType::error, std::move(message));
}

std::string itemTypeName(ImageService::ItemType type)
{
    return type == ImageService::ItemType::Video ? "Video" : "Image";
}

// Writes the bytes into a hidden file of the folder (a descriptor) and renames it to the name, so
// that a failed write leaves no partial file and an existing one is replaced whole. Every step is
// checked; the hidden name is unique in the process, so two writes to one name never share it.
bool writeFileAt(int folder, const std::string& name, const std::uint8_t* data, std::size_t size)
{
    static std::atomic<std::uint64_t> counter{0};
    const auto temporary
        = "." + name.substr(0, 128) + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".part";
    auto file
        = platform::FileDescriptor::openAt(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (!file)
        return false;
    // A failed close can be the first report of a failed write.
    const bool written = file.writeAll({reinterpret_cast<const char*>(data), size}) == 0 && file.close() == 0;
    if (written && ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0)
        return true;
    ::unlinkat(folder, temporary.c_str(), 0);
    return false;
}

// The same beside a destination path.
bool writeFile(const std::filesystem::path& destination, const std::uint8_t* data, std::size_t size)
{
    const auto folder
        = platform::FileDescriptor::open(destination.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return folder && writeFileAt(folder.get(), destination.filename().string(), data, size);
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& file, std::uint64_t limit)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > limit)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (static_cast<std::uint64_t>(in.gcount()) != size)
        return std::nullopt;
    return bytes;
}

ImageService::Image decodedPicture(const std::vector<std::uint8_t>& bytes)
{
    auto image = platform::ui::decodeImage(bytes.data(), bytes.size());
    if (!image || image->error())
        return nullptr;
    return image;
}

void rescanAssets(const std::shared_ptr<Package>& package)
{
    if (const auto folder = package->assetsURL())
        package->assets = scanAssets(*folder);
}

// The file name a Content-Disposition header suggests ("filename*=UTF-8''..." before "filename=").
std::optional<std::string> suggestedFileName(const std::optional<std::vector<network::HTTPHeaderField>>& headers)
{
    if (!headers)
        return std::nullopt;
    for (const auto& field : *headers) {
        std::string name = field.name;
        for (auto& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name != "content-disposition")
            continue;
        const std::string& value = field.value;
        std::optional<std::string> plain;
        std::optional<std::string> extended;
        std::size_t start = 0;
        while (start < value.size()) {
            auto end = value.find(';', start);
            if (end == std::string::npos)
                end = value.size();
            std::string part = value.substr(start, end - start);
            start = end + 1;
            const auto first = part.find_first_not_of(' ');
            if (first == std::string::npos)
                continue;
            part = part.substr(first);
            const auto equals = part.find('=');
            if (equals == std::string::npos)
                continue;
            std::string key = part.substr(0, equals);
            while (!key.empty() && key.back() == ' ')
                key.pop_back();
            for (auto& c : key)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string text = part.substr(equals + 1);
            if (key == "filename*") {
                if (const auto quote = text.find("''"); quote != std::string::npos)
                    text = text.substr(quote + 2);
                std::string decoded;
                for (std::size_t i = 0; i < text.size(); ++i) {
                    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
                        && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                        decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                        i += 2;
                    } else {
                        decoded += text[i];
                    }
                }
                extended = decoded;
            } else if (key == "filename") {
                if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
                    text = text.substr(1, text.size() - 2);
                plain = text;
            }
        }
        if (extended)
            return extended;
        if (plain)
            return plain;
    }
    return std::nullopt;
}

} // namespace

struct ImageService::State {
    mutable std::mutex mutex; // over every field
    std::shared_ptr<NetworkRequestManager> networkManager;
    std::shared_ptr<ContentArchiveService> contentArchiveService;
    std::shared_ptr<network::NetworkManager> webClient;
    bool allowDownloadingProjectAssets = true;
    bool shouldNotifyAfterDownloads = true;
    int notificationHolds = 0;
    // Posts for files placed while a hold was kept, made once the last hold ends.
    std::set<ItemType> heldPosts;
    std::set<std::string> inFlight;
    // Files written and waiting for their package's rescan on the main queue.
    struct Landing {
        std::shared_ptr<Package> package;
        ItemType itemType;
        std::function<void()> done;
    };
    std::vector<Landing> landings;
    bool drainScheduled = false;
};

ImageService::AssetFetch ImageService::AssetFetch::quelmImage(
    std::int64_t project, std::string path, std::string identifier, std::shared_ptr<Package> package)
{
    return {Kind::quelmImage, ProjectAsset{project, std::move(path), std::move(identifier), std::move(package)}};
}

ImageService::AssetFetch ImageService::AssetFetch::quelmVideo(
    std::int64_t project, std::string path, std::string identifier, std::shared_ptr<Package> package)
{
    return {Kind::quelmVideo, ProjectAsset{project, std::move(path), std::move(identifier), std::move(package)}};
}

ImageService::AssetFetch ImageService::AssetFetch::directImage(
    std::string url, std::shared_ptr<Package> package, bool ignoringLocalCache)
{
    return {Kind::directImage, WebAsset{std::move(url), std::move(package), ignoringLocalCache}};
}

ImageService::AssetFetch ImageService::AssetFetch::directVideo(
    std::string url, std::shared_ptr<Package> package, bool ignoringLocalCache)
{
    return {Kind::directVideo, WebAsset{std::move(url), std::move(package), ignoringLocalCache}};
}

ImageService::ImageService(std::shared_ptr<NetworkRequestManager> networkManager,
    std::shared_ptr<ContentArchiveService> contentArchiveService, bool allowDownloadingProjectAssets,
    bool shouldNotifyAfterDownloads)
    : state_(std::make_unique<State>())
{
    state_->networkManager = std::move(networkManager);
    state_->contentArchiveService = std::move(contentArchiveService);
    state_->allowDownloadingProjectAssets = allowDownloadingProjectAssets;
    state_->shouldNotifyAfterDownloads = shouldNotifyAfterDownloads;
}

ImageService::~ImageService() = default;

const std::shared_ptr<ImageService>& ImageService::shared()
{
    static const std::shared_ptr<ImageService> instance = [] {
        auto service = std::make_shared<ImageService>();
        ImageServicing::setShared(service);
        return service;
    }();
    return instance;
}

std::shared_ptr<NetworkRequestManager> ImageService::networkManager() const
{
    const std::scoped_lock lock(state_->mutex);
    return state_->networkManager;
}

std::shared_ptr<ContentArchiveService> ImageService::contentArchiveService() const
{
    const std::scoped_lock lock(state_->mutex);
    return state_->contentArchiveService;
}

void ImageService::configure(
    std::shared_ptr<NetworkRequestManager> networkManager, std::shared_ptr<ContentArchiveService> contentArchiveService)
{
    const std::scoped_lock lock(state_->mutex);
    state_->networkManager = std::move(networkManager);
    state_->contentArchiveService = std::move(contentArchiveService);
}

void ImageService::setWebClient(std::shared_ptr<network::NetworkManager> client)
{
    const std::scoped_lock lock(state_->mutex);
    state_->webClient = std::move(client);
}

bool ImageService::allowDownloadingProjectAssets() const
{
    const std::scoped_lock lock(state_->mutex);
    return state_->allowDownloadingProjectAssets;
}

void ImageService::setAllowDownloadingProjectAssets(bool allow)
{
    const std::scoped_lock lock(state_->mutex);
    state_->allowDownloadingProjectAssets = allow;
}

bool ImageService::shouldNotifyAfterDownloads() const
{
    const std::scoped_lock lock(state_->mutex);
    return state_->shouldNotifyAfterDownloads && state_->notificationHolds == 0;
}

void ImageService::setShouldNotifyAfterDownloads(bool notify)
{
    const std::scoped_lock lock(state_->mutex);
    state_->shouldNotifyAfterDownloads = notify;
}

void ImageService::beginNotificationHold()
{
    const std::scoped_lock lock(state_->mutex);
    ++state_->notificationHolds;
}

void ImageService::endNotificationHold()
{
    std::set<ItemType> held;
    {
        const std::scoped_lock lock(state_->mutex);
        if (state_->notificationHolds > 0)
            --state_->notificationHolds;
        if (state_->notificationHolds == 0) {
            held.swap(state_->heldPosts);
            if (!state_->shouldNotifyAfterDownloads)
                held.clear();
        }
    }
    // Views are drawn again only when told: a file that landed during the hold would otherwise
    // stay unseen (a placeholder in its place) until its page is next built. One post per kind.
    if (!held.empty())
        platform::DispatchQueue::main().async([held] {
            for (const auto itemType : held)
                postChange(itemType);
        });
}

bool ImageService::isDownloading(const std::string& key) const
{
    const std::scoped_lock lock(state_->mutex);
    return state_->inFlight.contains(key);
}

bool ImageService::claim(const std::string& key)
{
    const std::scoped_lock lock(state_->mutex);
    return state_->inFlight.insert(key).second;
}

void ImageService::release(const std::string& key)
{
    const std::scoped_lock lock(state_->mutex);
    state_->inFlight.erase(key);
}

void ImageService::postChange(ItemType itemType)
{
    platform::NotificationCenter::defaultCenter().post(
        std::string(itemType == ItemType::Video ? videoDataChangedNotification : imageDataChangedNotification));
}

void ImageService::announcePlaced(ItemType itemType)
{
    {
        const std::scoped_lock lock(state_->mutex);
        if (!state_->shouldNotifyAfterDownloads)
            return;
        if (state_->notificationHolds > 0) {
            state_->heldPosts.insert(itemType);
            return;
        }
    }
    postChange(itemType);
}

void ImageService::notifyAssetsChanged(const std::shared_ptr<Package>& package, ItemType itemType, bool rescanAlways)
{
    platform::DispatchQueue::main().async([self = shared_from_this(), package, itemType, rescanAlways] {
        const bool notify = self->shouldNotifyAfterDownloads();
        if (package && (rescanAlways || notify))
            rescanAssets(package);
        if (notify)
            postChange(itemType);
    });
}

void ImageService::landed(const std::shared_ptr<Package>& package, ItemType itemType, std::function<void()> done,
    const std::shared_ptr<Landings>& batch)
{
    if (batch) {
        {
            const std::scoped_lock lock(batch->mutex);
            batch->placed.emplace_back(package, itemType);
        }
        done();
        return;
    }
    {
        const std::scoped_lock lock(state_->mutex);
        state_->landings.push_back({package, itemType, std::move(done)});
        if (state_->drainScheduled)
            return;
        state_->drainScheduled = true;
    }
    // One rescan per package for every file written before it runs, not one per file: a batch of
    // downloads would otherwise rescan a growing folder once for each of its files. A short wait
    // gathers the files of a batch that land close together.
    platform::DispatchQueue::main().asyncAfter(rescanGathering, [self = shared_from_this()] {
        std::vector<State::Landing> landings;
        {
            const std::scoped_lock lock(self->state_->mutex);
            landings.swap(self->state_->landings);
            self->state_->drainScheduled = false;
        }
        std::set<Package*> rescanned;
        for (const auto& landing : landings)
            if (landing.package && rescanned.insert(landing.package.get()).second)
                rescanAssets(landing.package);
        for (const auto& landing : landings) {
            self->announcePlaced(landing.itemType);
            landing.done();
        }
    });
}

void ImageService::settle(Landings& batch)
{
    std::vector<std::pair<std::shared_ptr<Package>, ItemType>> placed;
    std::shared_ptr<Package> rescanAlways;
    {
        const std::scoped_lock lock(batch.mutex);
        placed.swap(batch.placed);
        rescanAlways = std::move(batch.rescanAlways);
    }
    std::set<Package*> rescanned;
    if (rescanAlways) {
        rescanned.insert(rescanAlways.get());
        rescanAssets(rescanAlways);
    }
    for (const auto& [package, itemType] : placed)
        if (package && rescanned.insert(package.get()).second)
            rescanAssets(package);
    for (const auto& [package, itemType] : placed)
        announcePlaced(itemType);
}

void ImageService::fetchImage(const AssetFetch& fetch, ImageCompletion completion)
{
    auto complete = [completion = std::move(completion)](Image image, Failure failure) {
        if (completion)
            completion(std::move(image), std::move(failure));
    };
    switch (fetch.kind) {
    case Kind::quelmImage: {
        const auto& asset = std::get<ProjectAsset>(fetch.asset);
        fetchAsset(ItemType::Image, asset.project, asset.path, asset.identifier, asset.package,
            [complete](std::optional<std::filesystem::path> file, Failure failure) {
                Image image;
                if (file)
                    if (const auto bytes = readFile(*file, platform::ui::PictureLimits::maxFileBytes))
                        image = decodedPicture(*bytes);
                complete(std::move(image), std::move(failure));
            });
        return;
    }
    case Kind::directImage: {
        const auto& asset = std::get<WebAsset>(fetch.asset);
        fetchAsset(ItemType::Image, asset.package, asset.url, asset.ignoringLocalCache,
            [complete](Image image, std::optional<std::filesystem::path>, Failure failure) {
                complete(std::move(image), std::move(failure));
            });
        return;
    }
    case Kind::quelmVideo:
    case Kind::directVideo:
        complete(nullptr, ImageServiceError::unknown);
        return;
    }
}

void ImageService::fetchVideo(const AssetFetch& fetch, FileCompletion completion)
{
    auto complete = [completion = std::move(completion)](std::optional<std::filesystem::path> file, Failure failure) {
        if (completion)
            completion(std::move(file), std::move(failure));
    };
    switch (fetch.kind) {
    case Kind::quelmVideo: {
        const auto& asset = std::get<ProjectAsset>(fetch.asset);
        fetchAsset(ItemType::Video, asset.project, asset.path, asset.identifier, asset.package, complete);
        return;
    }
    case Kind::directVideo: {
        const auto& asset = std::get<WebAsset>(fetch.asset);
        fetchAsset(ItemType::Video, asset.package, asset.url, asset.ignoringLocalCache,
            [complete](Image, std::optional<std::filesystem::path> file, Failure failure) {
                complete(std::move(file), std::move(failure));
            });
        return;
    }
    case Kind::quelmImage:
    case Kind::directImage:
        complete(std::nullopt, ImageServiceError::unknown);
        return;
    }
}

void ImageService::fetchAsset(ItemType itemType, std::int64_t project, std::string path, std::string identifier,
    std::shared_ptr<Package> package, FileCompletion completion)
{
    FileCompletion complete
        = [completion = std::move(completion)](std::optional<std::filesystem::path> file, Failure failure) {
              if (completion)
                  completion(std::move(file), std::move(failure));
          };
    platform::DispatchQueue::global().async(
        [self = shared_from_this(), itemType, project, path = std::move(path), identifier = std::move(identifier),
            package = std::move(package), complete = std::move(complete)]() mutable {
            self->fetchProjectAsset(itemType, project, std::move(path), std::move(identifier), std::move(package),
                std::move(complete), nullptr);
        });
}

void ImageService::fetchProjectAsset(ItemType itemType, std::int64_t project, std::string path, std::string identifier,
    std::shared_ptr<Package> package, FileCompletion complete, std::shared_ptr<Landings> batch)
{
    Log::debug("Fetch asset path: " + path + " identifier: " + identifier);
    if (!allowDownloadingProjectAssets()) {
        Log::warning("Missing asset path: " + path + " identifier: " + identifier);
        complete(std::nullopt, std::nullopt);
        return;
    }
    const auto archive = contentArchiveService();
    const auto assets = package ? package->assetsURL() : std::nullopt;
    if (!archive || !assets) {
        downloadProjectAsset(
            itemType, project, std::move(path), std::move(package), std::move(complete), std::move(batch));
        return;
    }
    archive->localURL(path).onComplete(foundation::Dispatch::background,
        [self = shared_from_this(), itemType, project, path, package, assets, complete, batch](
            const std::optional<std::filesystem::path>& source) mutable {
            const auto destination = pathInside(*assets, path);
            if (source && destination) {
                std::error_code error;
                bool present = std::filesystem::is_regular_file(*destination, error);
                if (!present) {
                    Log::debug("Asset cache: Copying asset from the content archive service: " + source->string()
                        + " to " + destination->string());
                    std::filesystem::create_directories(destination->parent_path(), error);
                    if (error)
                        sendError("Can't create directory for archived destination: " + error.message());
                    std::filesystem::copy_file(*source, *destination, error);
                    if (error)
                        sendError("Can't copy asset to package: " + error.message());
                    else
                        present = true;
                }
                if (present) {
                    complete(*destination, std::nullopt);
                    // After an archive copy the rescan waits for notifications to be on.
                    self->notifyAssetsChanged(package, itemType, false);
                    return;
                }
            }
            self->downloadProjectAsset(
                itemType, project, std::move(path), std::move(package), std::move(complete), std::move(batch));
        });
}

void ImageService::downloadProjectAsset(ItemType itemType, std::int64_t project, std::string path,
    std::shared_ptr<Package> package, FileCompletion complete, std::shared_ptr<Landings> batch)
{
    Log::debug("Asset cache: no asset found for: " + path);
    if (package) {
        const auto& quelmProject = package->settings()->quelmProject();
        if (quelmProject && quelmProject->source() == ProjectContentSource::kyCMS) {
            Log::error("No asset found for: " + path);
            complete(std::nullopt, std::nullopt);
            return;
        }
    }
    if (isDownloading(path)) {
        complete(std::nullopt, ImageServiceError::downloadAlreadyInProgress);
        return;
    }
    const auto manager = networkManager();
    if (!manager) {
        sendError("The " + itemTypeName(itemType) + " Service is unconfigured.");
        complete(std::nullopt, std::nullopt);
        return;
    }
    const auto assets = package ? package->assetsURL() : std::nullopt;
    if (!assets) {
        complete(std::nullopt, std::nullopt);
        return;
    }
    const auto destination = pathInside(*assets, path);
    if (!destination) {
        complete(std::nullopt, ImageServiceError::outsideAssetsFolder);
        return;
    }
    if (!claim(path)) {
        complete(std::nullopt, ImageServiceError::downloadAlreadyInProgress);
        return;
    }
    manager->request(Endpoint::quelmProjectAsset(project, path), networkResponseHandlerQueue(), true, {},
        [self = shared_from_this(), itemType, path, package, destination = *destination, assets = *assets, complete,
            batch](NetworkRequestManager::RequestResult result) {
            if (!result.isSuccess()) {
                const auto error = result.error();
                sendError(error.description());
                self->release(path);
                complete(std::nullopt, foundation::AnyError(error));
                return;
            }
            const auto& data = result.value().data();
            std::optional<ImageServiceError> refusal;
            if (data.size() > maxDownloadBytes)
                refusal = ImageServiceError::tooLarge;
            else if (itemType == ItemType::Image && !decodedPicture(data))
                refusal = ImageServiceError::notAPicture;
            if (!refusal) {
                std::error_code error;
                std::filesystem::create_directories(destination.parent_path(), error);
                if (!isInside(assets, destination) || !writeFile(destination, data.data(), data.size()))
                    refusal = ImageServiceError::writeFailed;
            }
            self->release(path);
            if (refusal) {
                complete(std::nullopt, *refusal);
                return;
            }
            self->landed(
                package, itemType, [destination, complete] { complete(destination, std::nullopt); }, batch);
        });
}

void ImageService::fetchAsset(ItemType itemType, std::shared_ptr<Package> package, std::string url,
    bool ignoringLocalCache, std::function<void(Image, std::optional<std::filesystem::path>, Failure)> completion)
{
    fetchWebAsset(itemType, std::move(package), std::move(url), ignoringLocalCache, std::move(completion), nullptr);
}

// One web download once its request is made: what it was for, where its bytes land and who hears
// of it. The completion of the transfer owns it; each stage of the answer is a function of its own.
struct ImageService::WebDownload {
    std::weak_ptr<ImageService> service;
    ItemType itemType = ItemType::Image;
    std::string url;
    std::string key; // the claimed download key (the address as parsed)
    std::shared_ptr<Package> package;
    std::filesystem::path folder; // the address's cache folder
    std::filesystem::path assets;
    std::filesystem::path temporary; // a video's hidden download file
    std::shared_ptr<std::atomic<bool>> tooLarge;
    WebCompletion complete;
    std::shared_ptr<Landings> batch;
    // A picture is taken in memory and written once; a video goes straight to a file.
    bool inMemory = true;

    void completed(network::RequestResult result) const;
    // Removes the temporary file, frees the key and reports the failure.
    void fail(const std::shared_ptr<ImageService>& self, Failure failure) const;
    // Writes the answer (or renames the downloaded file) into the cache folder under the name.
    std::optional<ImageServiceError> place(const network::Response& response, const std::string& name) const;
};

namespace {

// Weak: the operation keeps its progress block, which must not keep the operation.
struct RunningTransfer {
    std::mutex mutex;
    std::weak_ptr<network::Cancellable> handle;
};

// Stops a transfer as soon as it passes the limit, whatever the server announced. A body kept in
// memory is already bounded by the client's session when its limit is below ours; the transfer
// then runs without progress reports (an empty block).
std::function<void(const network::Progress&)> sizeWatch(const network::NetworkManager& client, bool inMemory,
    std::shared_ptr<std::atomic<bool>> tooLarge, std::shared_ptr<RunningTransfer> running)
{
    const auto session = client.session();
    const auto sessionLimit = session ? session->configuration().maximumBodySize : 0;
    if (inMemory && sessionLimit > 0 && static_cast<std::uint64_t>(sessionLimit) <= ImageService::maxDownloadBytes)
        return {};
    return [tooLarge, running](const network::Progress& progress) {
        if (progress.completedUnitCount > static_cast<std::int64_t>(ImageService::maxDownloadBytes)
            || progress.totalUnitCount > static_cast<std::int64_t>(ImageService::maxDownloadBytes)) {
            if (!tooLarge->exchange(true)) {
                const std::scoped_lock lock(running->mutex);
                if (const auto handle = running->handle.lock())
                    handle->cancel();
            }
        }
    };
}

// A video lands in a hidden file of the package's own assets folder: no shared temporary folder
// whose names others could take first, and the file is renamed into place on the same file system.
std::filesystem::path videoDownloadFile(const std::filesystem::path& assets)
{
    static std::atomic<std::uint64_t> downloadCounter{0};
    std::error_code folderError;
    std::filesystem::create_directories(assets, folderError);
    return assets / (".download-" + std::to_string(::getpid()) + "-" + std::to_string(++downloadCounter));
}

} // namespace

void ImageService::fetchWebAsset(ItemType itemType, std::shared_ptr<Package> package, std::string url,
    bool ignoringLocalCache, WebCompletion completion, std::shared_ptr<Landings> batch)
{
    WebCompletion complete = [completion = std::move(completion)](
                                 Image image, std::optional<std::filesystem::path> file, Failure failure) {
        if (completion)
            completion(std::move(image), std::move(file), std::move(failure));
    };
    const auto assets = package ? package->assetsURL() : std::nullopt;
    // Joined without looking at the disk: the cached file is checked with links resolved where it
    // is read, the folder where it is written (openCacheFolder).
    const auto folder = assets ? localFolderPath(url, *assets) : std::nullopt;
    if (!folder) {
        complete(nullptr, std::nullopt, std::nullopt);
        return;
    }
    if (!ignoringLocalCache && serveCachedWebAsset(itemType, *assets, *folder, complete))
        return;
    const auto parsed = network::URL::fromString(url);
    const std::string key = parsed ? parsed->absoluteString() : url;
    if (!claim(key)) {
        complete(nullptr, std::nullopt, ImageServiceError::downloadAlreadyInProgress);
        return;
    }
    const auto client = webClient();
    const bool inMemory = itemType == ItemType::Image;
    auto download = std::make_shared<WebDownload>(WebDownload{weak_from_this(), itemType, url, key, package, *folder,
        *assets, inMemory ? std::filesystem::path() : videoDownloadFile(*assets),
        std::make_shared<std::atomic<bool>>(false), std::move(complete), std::move(batch), inMemory});
    auto running = std::make_shared<RunningTransfer>();
    auto handle = client->request(key, network::HTTPMethod::GET, std::nullopt,
        inMemory ? network::RequestTask::requestPlain() : network::RequestTask::download(download->temporary),
        network::RequestMode::noAuth, network::Stub::noStub(), platform::DispatchQueue::global(),
        sizeWatch(*client, inMemory, download->tooLarge, running),
        [download = std::shared_ptr<const WebDownload>(download)](
            network::RequestResult result) { download->completed(std::move(result)); });
    const std::scoped_lock lock(running->mutex);
    running->handle = handle;
}

bool ImageService::serveCachedWebAsset(ItemType itemType, const std::filesystem::path& assets,
    const std::filesystem::path& folder, const WebCompletion& complete)
{
    const auto cached = firstFileIn(folder);
    if (!cached || !isInside(assets, *cached))
        return false;
    if (itemType == ItemType::Video) {
        complete(nullptr, *cached, std::nullopt);
        notifyAssetsChanged(nullptr, itemType, false);
        return true;
    }
    platform::DispatchQueue::global().async([self = shared_from_this(), cached = *cached, complete] {
        const auto bytes = readFile(cached, platform::ui::PictureLimits::maxFileBytes);
        auto image = bytes ? decodedPicture(*bytes) : nullptr;
        if (!image) {
            complete(nullptr, std::nullopt, std::nullopt);
            return;
        }
        complete(std::move(image), cached, std::nullopt);
        self->notifyAssetsChanged(nullptr, ItemType::Image, false);
    });
    return true;
}

std::shared_ptr<network::NetworkManager> ImageService::webClient()
{
    const std::scoped_lock lock(state_->mutex);
    if (!state_->webClient)
        state_->webClient = std::make_shared<network::NetworkManager>();
    return state_->webClient;
}

void ImageService::WebDownload::completed(network::RequestResult result) const
{
    const auto self = service.lock();
    if (*tooLarge) {
        fail(self, ImageServiceError::tooLarge);
        return;
    }
    if (!result.isSuccess()) {
        sendError("ImageService URL: " + url + " error: " + result.error().description());
        fail(self, foundation::AnyError(result.error()));
        return;
    }
    const auto& response = result.value();
    if (response.statusCode() < 200 || response.statusCode() > 299) {
        fail(self, ImageServiceError::badResponse);
        return;
    }
    std::error_code error;
    const auto size = inMemory ? response.data().size() : std::filesystem::file_size(temporary, error);
    if (error) {
        fail(self, std::nullopt);
        return;
    }
    if (size > maxDownloadBytes) {
        fail(self, ImageServiceError::tooLarge);
        return;
    }
    Image image;
    // A batch hands no picture over: there a PNG whose whole structure checks out is kept without
    // decoding it here (it is decoded in full before it is ever shown, where a failure shows no
    // picture). Anything else is decoded now and refused unless it decodes.
    if (inMemory && !(batch && isWholePNG(response.data().data(), response.data().size()))) {
        image = decodedPicture(response.data());
        if (!image) {
            fail(self, ImageServiceError::notAPicture);
            return;
        }
    }
    const auto name = sanitisedFileName(suggestedFileName(response.allHeaderFields()).value_or(""))
                          .value_or(itemType == ItemType::Video ? "video.mp4" : "image.jpeg");
    if (const auto refusal = place(response, name)) {
        fail(self, *refusal);
        return;
    }
    if (!self) {
        complete(nullptr, std::nullopt, std::nullopt);
        return;
    }
    // The key is freed only once the file is in place; the rescan runs where views read the list.
    self->release(key);
    self->landed(
        package, itemType,
        [destination = folder / name, image, complete = complete] { complete(image, destination, std::nullopt); },
        batch);
}

void ImageService::WebDownload::fail(const std::shared_ptr<ImageService>& self, Failure failure) const
{
    std::error_code ignored;
    if (!inMemory)
        std::filesystem::remove(temporary, ignored);
    if (self)
        self->release(key);
    complete(nullptr, std::nullopt, std::move(failure));
}

std::optional<ImageServiceError> ImageService::WebDownload::place(
    const network::Response& response, const std::string& name) const
{
    auto opened = openCacheFolder(assets, folder, batch.get());
    if (opened.isFailure())
        return opened.error();
    const platform::FileDescriptor descriptor = std::move(opened.value());
    bool placed = false;
    if (inMemory) {
        placed = writeFileAt(descriptor.get(), name, response.data().data(), response.data().size());
    } else {
        placed = ::renameat(AT_FDCWD, temporary.c_str(), descriptor.get(), name.c_str()) == 0;
        // A folder on another file system (a mount inside the assets folder) takes a copy.
        if (!placed && errno == EXDEV)
            if (const auto bytes = readFile(temporary, maxDownloadBytes))
                placed = writeFileAt(descriptor.get(), name, bytes->data(), bytes->size());
    }
    if (!placed)
        return ImageServiceError::writeFailed;
    return std::nullopt;
}

foundation::Result<platform::FileDescriptor, ImageServiceError> ImageService::openCacheFolder(
    const std::filesystem::path& assets, const std::filesystem::path& folder, Landings* batch)
{
    using Opened = foundation::Result<platform::FileDescriptor, ImageServiceError>;
    const auto parent = folder.parent_path();
    bool checked = false;
    if (batch) {
        const std::scoped_lock lock(batch->mutex);
        checked = batch->checkedFolders.contains(parent);
    }
    if (!checked) {
        // Checked before anything is made, so that a link cannot have folders made elsewhere, and
        // again once made.
        if (!isInside(assets, parent))
            return Opened::failure(ImageServiceError::outsideAssetsFolder);
        std::error_code error;
        std::filesystem::create_directories(parent, error);
        if (error)
            return Opened::failure(ImageServiceError::writeFailed);
        if (!isInside(assets, parent))
            return Opened::failure(ImageServiceError::outsideAssetsFolder);
        if (batch) {
            const std::scoped_lock lock(batch->mutex);
            batch->checkedFolders.insert(parent);
        }
    }
    // The folder is made in its checked parent and opened without following a link, so the file
    // is written where the check looked.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return Opened::failure(ImageServiceError::writeFailed);
    auto descriptor = platform::FileDescriptor::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (!descriptor && (errno == ELOOP || errno == ENOTDIR)) {
        // A link in the folder's place (refused as no folder when not followed) is followed when
        // it stays inside the assets folder.
        if (!isInside(assets, folder))
            return Opened::failure(ImageServiceError::outsideAssetsFolder);
        descriptor = platform::FileDescriptor::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (!descriptor)
        return Opened::failure(ImageServiceError::writeFailed);
    return Opened::success(std::move(descriptor));
}

} // namespace vitrane::core
