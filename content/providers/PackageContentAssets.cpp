// The images and videos a package content provider reads from the package's files, and the
// downloads of those not there yet.
#include <map>
#include <utility>

#include "content/assets/ImageService.h"
#include "content/assets/PackageAssetDownload.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "content/support/ActivityProgress.h"
#include "foundation/logging/CallSite.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/layout/ImageLoader.h"

namespace vitrane::core {

namespace {

// The downloads running, by package and entry identifier: a view evaluated again while its
// asset is on its way joins the running download instead of fetching the same file again.
// Main thread only.
std::map<std::pair<const Package*, std::string>, foundation::Future<AssetDownloadFailure>>& downloadsInFlight()
{
    static std::map<std::pair<const Package*, std::string>, foundation::Future<AssetDownloadFailure>> downloads;
    return downloads;
}

// Posts that the package's pictures changed, once for every revision the picture cache makes
// within one main-queue turn: a decoded picture that says otherwise than its header (a picture
// that fails, or a format whose size only decoding tells). The views then read them again.
void pictureRevised()
{
    static bool posted = false;
    if (posted)
        return;
    posted = true;
    platform::DispatchQueue::main().async([] {
        posted = false;
        platform::NotificationCenter::defaultCenter().post(std::string(ImageService::imageDataChangedNotification));
    });
}

} // namespace

ui::ContentImage PackageContentProvider::image(
    std::string_view identifier, const ui::ViewData& viewData, const ui::StateProperties&, bool usePlaceholder) const
{
    const auto entry = imageEntry(identifier, viewData, usePlaceholder);
    if (!entry)
        return ui::ContentImage::placeholder();
    const auto file = assetURL(*entry);
    if (!file) {
        startDownload(*entry, "image", "Async downloading of assets: ");
        return ui::ContentImage::placeholder();
    }
    const auto check = checkPicture(*file);
    if (!check)
        return ui::ContentImage::placeholder();
    if (!check->shown)
        return ui::ContentImage::empty();
    return ui::ContentImage::file(*file);
}

platform::ui::Size PackageContentProvider::imageSize(
    std::string_view identifier, const ui::ViewData& viewData, const ui::StateProperties&) const
{
    const auto entry = imageEntry(identifier, viewData, true);
    if (!entry)
        return {};
    const auto file = assetURL(*entry);
    if (!file) {
        startDownload(*entry, "imageSize", "Async downloading of image: ");
        return {};
    }
    const auto check = checkPicture(*file);
    if (!check || !check->shown)
        return {};
    return check->size;
}

std::optional<PackageContentProvider::PictureCheck> PackageContentProvider::checkPicture(
    const std::filesystem::path& file) const
{
    const auto check = platform::ui::ImageLoader::checkFile(file.string(), pictureRevised);
    if (!check)
        return std::nullopt;
    return PictureCheck{check->shown, check->size.value_or(platform::ui::Size{})};
}

std::optional<std::filesystem::path> PackageContentProvider::video(
    std::string_view identifier, const ui::ViewData& viewData, const ui::StateProperties&) const
{
    const auto entry = resolveEntry(identifier, viewData, {}, true, false);
    if (!entry)
        return std::nullopt;
    if (auto file = assetURL(*entry))
        return file;
    startDownload(*entry, "video", "Async downloading of video: ");
    return std::nullopt;
}

std::optional<std::filesystem::path> PackageContentProvider::assetURL(const ContentDataEntry& entry) const
{
    if (!package_)
        return std::nullopt;
    // Only files of the package's assets folder, matched by whole path components.
    return ImageService::assetPath(ImageService::assetName(entry, *package_), *package_);
}

foundation::Future<AssetDownloadFailure> PackageContentProvider::downloadAsset(const ContentDataEntry& entry) const
{
    return downloadAssets(package_, {entry.identifier}, false, false, ActivityProgress::make());
}

void PackageContentProvider::startDownload(
    const ContentDataEntry& entry, std::string_view operation, std::string_view logPrefix) const
{
    if (!package_)
        return;
    auto key = std::make_pair(static_cast<const Package*>(package_.get()), entry.identifier);
    auto& downloads = downloadsInFlight();
    if (downloads.contains(key))
        return;
    auto download = downloadAsset(entry);
    downloads.emplace(key, download);
    // The job keeps the provider and the package until it ends, so the key stays theirs.
    download.onCompleteOnMain([self = shared_from_this(), package = package_, key = std::move(key), operation,
                                  prefix = std::string(logPrefix)](const AssetDownloadFailure& failure) {
        downloadsInFlight().erase(key);
        if (failure)
            foundation::logging::Log::error(
                prefix + failure->description(), foundation::logging::CallSite("PackageContentProvider", operation, 0));
    });
}

} // namespace vitrane::core
