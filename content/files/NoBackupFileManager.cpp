#include "content/files/NoBackupFileManager.h"

#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "content/files/FileOperations.h"

namespace vitrane::core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view excludedValue = "false";

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

bool isLink(const fs::path& item)
{
    struct stat status { };
    return ::lstat(item.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The mark as read: absent when the item's attributes cannot be read at all; otherwise whether it
// is set.
std::optional<bool> readMark(const fs::path& item)
{
    struct stat status { };
    if (::lstat(item.c_str(), &status) != 0 || S_ISLNK(status.st_mode))
        return std::nullopt;
    std::array<char, 16> value{};
    const auto size = ::getxattr(
        item.c_str(), std::string(NoBackupFileManager::backupAttribute).c_str(), value.data(), value.size());
    if (size >= 0)
        return std::string_view(value.data(), static_cast<std::size_t>(size)) == excludedValue;
    if (errno == ENODATA)
        return false;
    return std::nullopt;
}

// Marks the direct entries of a folder (links left alone); the first failure ends it.
std::error_code markEntries(NoBackupFileManager& manager, const fs::path& folder)
{
    if (isLink(folder) || !isDirectory(folder))
        return {};
    const auto entries = directoryContents(folder, false);
    if (entries.isFailure())
        return entries.error();
    for (const auto& entry : entries.value()) {
        if (const auto error = manager.markExcludedFromBackup(entry))
            return error;
    }
    return {};
}

} // namespace

std::error_code NoBackupFileManager::copyItem(const fs::path& source, const fs::path& destination)
{
    std::error_code error;
    if (fs::exists(fs::symlink_status(destination, error)))
        return std::make_error_code(std::errc::file_exists);
    fs::copy(source, destination, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error)
        return error;
    if (readMark(destination) != true) {
        if (const auto markError = markExcludedFromBackup(destination))
            return markError;
    }
    return markEntries(*this, destination);
}

std::error_code NoBackupFileManager::markExcludedFromBackup(const fs::path& item)
{
    if (!readMark(item))
        return {};
    if (::setxattr(item.c_str(), std::string(backupAttribute).c_str(), excludedValue.data(), excludedValue.size(), 0)
        != 0)
        return lastError();
    return markEntries(*this, item);
}

bool NoBackupFileManager::isExcludedFromBackup(const fs::path& item)
{
    return readMark(item) == true;
}

} // namespace vitrane::core
