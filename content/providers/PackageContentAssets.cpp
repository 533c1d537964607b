// The images and videos a package content provider reads from the package's files, and the
// downloads of those not there yet.
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <utility>

#include "content/assets/ImageService.h"
#include "content/assets/PackageAssetDownload.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "content/support/ActivityProgress.h"
#include "foundation/logging/CallSite.h"
#include "foundation/logging/Log.h"
#include "platform/ui/layout/DecodedImage.h"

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

// The whole file, of the length its status gave (a file that changes meanwhile differs at the next
// check and is read again); refused beyond the size a picture may have.
std::optional<std::vector<std::uint8_t>> readWhole(const std::filesystem::path& path, std::uintmax_t size)
{
    if (size > platform::ui::PictureLimits::maxFileBytes)
        return std::nullopt;
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return bytes;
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
    const auto check = checkPicture(*file, true);
    if (!check)
        return ui::ContentImage::placeholder();
    if (!check->shown)
        return ui::ContentImage::empty();
    return ui::ContentImage::data(check->bytes);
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
    const auto check = checkPicture(*file, false);
    if (!check || !check->shown)
        return {};
    return check->size;
}

std::optional<PackageContentProvider::PictureCheck> PackageContentProvider::checkPicture(
    const std::filesystem::path& file, bool wantsBytes) const
{
    // The length and time are taken before the file is read: a file changed meanwhile differs
    // at the next check and is read again. One status call for both: a page binds the same few
    // pictures hundreds of times.
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const auto fileBytes = static_cast<std::uintmax_t>(status.st_size);
    const std::int64_t modifiedSeconds = status.st_mtim.tv_sec;
    const std::int64_t modifiedNanoseconds = status.st_mtim.tv_nsec;
    auto known = checkedPictures_.find(file);
    if (known != checkedPictures_.end()
        && (known->second.fileBytes != fileBytes || known->second.modifiedSeconds != modifiedSeconds
            || known->second.modifiedNanoseconds != modifiedNanoseconds)) {
        if (known->second.held)
            heldPictureBytes_ -= known->second.held->size();
        checkedPictures_.erase(known);
        known = checkedPictures_.end();
    }
    if (known != checkedPictures_.end()) {
        PictureCheck check{known->second.shown, known->second.size, nullptr};
        if (!check.shown || !wantsBytes)
            return check;
        if (known->second.held) {
            check.bytes = known->second.held;
            return check;
        }
        if ((check.bytes = known->second.bytes.lock()))
            return check;
    }
    auto read = readWhole(file, fileBytes);
    if (!read)
        return std::nullopt;
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*read));
    if (known == checkedPictures_.end()) {
        // Decoded once here, for the verdict and the size; the image loader decodes what is drawn.
        const auto decoded = platform::ui::decodeImage(bytes->data(), bytes->size());
        CheckedPicture checked{fileBytes, modifiedSeconds, modifiedNanoseconds, decoded && !decoded->error(), {}, {}, {}};
        if (checked.shown)
            checked.size = decoded->size();
        known = checkedPictures_.insert_or_assign(file, checked).first;
    }
    known->second.bytes = bytes;
    if (known->second.shown && heldPictureBytes_ + bytes->size() <= heldPictureBudget) {
        known->second.held = bytes;
        heldPictureBytes_ += bytes->size();
    }
    PictureCheck check{known->second.shown, known->second.size, nullptr};
    if (check.shown && wantsBytes)
        check.bytes = std::move(bytes);
    return check;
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
