#include "content/package/PackageAssets.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string_view>
#include <system_error>

#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

namespace {

struct FolderEntry {
    std::string name;
    bool isDirectory = false;
    bool isLink = false;
};

void reportListingFailure(int error)
{
    ui::SystemEventManager::shared()->send(
        ui::SystemEventType::error, std::error_code(error, std::generic_category()).message());
}

// The visible entries of a folder, sorted by name; the folder itself is not followed when it is a
// link. The errno of a failure.
std::optional<std::vector<FolderEntry>> listFolder(const std::filesystem::path& folder, int& error)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        error = errno;
        return std::nullopt;
    }
    DIR* listing = ::fdopendir(descriptor);
    if (!listing) {
        error = errno;
        ::close(descriptor);
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.')
            continue;
        FolderEntry item{std::string(name)};
        struct stat status { };
        // An entry whose kind cannot be read counts as a file.
        if (::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            item.isDirectory = S_ISDIR(status.st_mode);
            item.isLink = S_ISLNK(status.st_mode);
        }
        entries.push_back(std::move(item));
    }
    ::closedir(listing);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
}

void scanInto(const std::filesystem::path& folder, std::vector<Asset>& assets)
{
    int error = 0;
    const auto entries = listFolder(folder, error);
    if (!entries) {
        reportListingFailure(error);
        return;
    }
    for (const auto& entry : *entries) {
        if (entry.isLink)
            continue;
        const auto path = folder / entry.name;
        if (entry.isDirectory) {
            scanInto(path, assets);
            continue;
        }
        assets.push_back({.name = path.stem().string(),
            .url = fileURLText(path),
            .type = isImageFile(path) ? Asset::AssetType::image : Asset::AssetType::video});
    }
}

} // namespace

bool isImageFile(const std::filesystem::path& file)
{
    static constexpr std::array<std::string_view, 11> imageExtensions{
        "png", "tiff", "tif", "jpeg", "jpg", "gif", "bmp", "BMPf", "ico", "cur", "xbm"};
    const auto extension = file.extension().string();
    if (extension.size() < 2)
        return false;
    return std::find(imageExtensions.begin(), imageExtensions.end(), std::string_view(extension).substr(1))
        != imageExtensions.end();
}

std::string fileURLText(const std::filesystem::path& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text = "file://";
    for (const unsigned char c : path.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            text += static_cast<char>(c);
        } else {
            text += '%';
            text += hex[c >> 4];
            text += hex[c & 0xF];
        }
    }
    return text;
}

std::vector<Asset> scanAssets(const std::filesystem::path& folder)
{
    std::vector<Asset> assets;
    scanInto(folder, assets);
    return assets;
}

std::optional<std::vector<Website>> listWebsites(const std::filesystem::path& folder)
{
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ignored)))
        return std::nullopt;
    int error = 0;
    const auto entries = listFolder(folder, error);
    if (!entries) {
        reportListingFailure(error);
        return std::nullopt;
    }
    std::vector<Website> websites;
    for (const auto& entry : *entries)
        websites.push_back({.name = entry.name, .url = fileURLText(folder / entry.name)});
    return websites;
}

} // namespace vitrane::core
