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

// The visible entries of an open folder, sorted by name. The kind comes from the listing itself;
// only a file system that does not give it (DT_UNKNOWN) costs a further fstatat. Reads through
// getdents64 on the descriptor into the buffer, without a DIR stream (whose set-up checks the
// descriptor again). The errno of a failure.
std::optional<std::vector<FolderEntry>> listOpenFolder(int descriptor, std::vector<char>& buffer, int& error)
{
    std::vector<FolderEntry> entries;
    buffer.resize(32 * 1024);
    while (true) {
        const auto count = ::getdents64(descriptor, buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return std::nullopt;
        }
        if (count == 0)
            break;
        for (ssize_t offset = 0; offset < count;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + offset);
            offset += entry->d_reclen;
            const std::string_view name = entry->d_name;
            if (name.empty() || name.front() == '.')
                continue;
            FolderEntry item{std::string(name)};
            unsigned char kind = entry->d_type;
            if (kind == DT_UNKNOWN) {
                struct stat status { };
                // An entry whose kind cannot be read counts as a file.
                if (::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
                    kind = S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
            }
            item.isDirectory = kind == DT_DIR;
            item.isLink = kind == DT_LNK;
            entries.push_back(std::move(item));
        }
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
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
    std::vector<char> buffer;
    auto entries = listOpenFolder(descriptor, buffer, error);
    ::close(descriptor);
    return entries;
}

bool isImageExtension(std::string_view extension)
{
    static constexpr std::array<std::string_view, 11> imageExtensions{
        "png", "tiff", "tif", "jpeg", "jpg", "gif", "bmp", "BMPf", "ico", "cur", "xbm"};
    if (extension.size() < 2)
        return false;
    return std::find(imageExtensions.begin(), imageExtensions.end(), extension.substr(1)) != imageExtensions.end();
}

void appendFileURLText(std::string& text, std::string_view path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const unsigned char c : path) {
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
}

// Lists the open folder whose path is the text and adds its media files, then its sub-folders' at
// their places. Sub-folders are opened through their parent's descriptor, without following a
// link, so a link put in a folder's place after the listing is not entered either; the kernel
// resolves one name instead of the whole path for each folder.
// One listing buffer serves the whole scan.
void scanInto(int descriptor, const std::string& folder, std::vector<char>& buffer, std::vector<Asset>& assets)
{
    int error = 0;
    const auto entries = listOpenFolder(descriptor, buffer, error);
    if (!entries) {
        reportListingFailure(error);
        return;
    }
    const bool separated = folder.empty() || folder.back() == '/';
    for (const auto& entry : *entries) {
        if (entry.isLink)
            continue;
        std::string path = folder;
        if (!separated)
            path += '/';
        path += entry.name;
        if (entry.isDirectory) {
            const int child = ::openat(descriptor, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                reportListingFailure(errno);
                continue;
            }
            scanInto(child, path, buffer, assets);
            ::close(child);
            continue;
        }
        // The stem and extension as std::filesystem gives them for a name that is not hidden.
        const std::string_view name = entry.name;
        const auto dot = name.rfind('.');
        const bool hasExtension = dot != std::string_view::npos && dot != 0;
        std::string url = "file://";
        url.reserve(url.size() + path.size() + 8);
        appendFileURLText(url, path);
        assets.push_back({.name = std::string(hasExtension ? name.substr(0, dot) : name),
            .url = std::move(url),
            .type = isImageExtension(hasExtension ? name.substr(dot) : std::string_view()) ? Asset::AssetType::image
                                                                                           : Asset::AssetType::video});
    }
}

} // namespace

bool isImageFile(const std::filesystem::path& file)
{
    return isImageExtension(file.extension().string());
}

std::string fileURLText(const std::filesystem::path& path)
{
    std::string text = "file://";
    appendFileURLText(text, path.native());
    return text;
}

std::vector<Asset> scanAssets(const std::filesystem::path& folder)
{
    std::vector<Asset> assets;
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        reportListingFailure(errno);
        return assets;
    }
    std::vector<char> buffer;
    scanInto(descriptor, folder.native(), buffer, assets);
    ::close(descriptor);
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
