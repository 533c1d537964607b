#include "foundation/logging/PrivateFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/logging/Identifiers.h"
#include "platform/support/AtomicFile.h"

namespace foundation::logging {

namespace {

std::string systemError(std::string_view what, const std::filesystem::path& path, int error)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

} // namespace

Result<PrivateFolder, std::string> PrivateFolder::open(const std::filesystem::path& path)
{
    using R = Result<PrivateFolder, std::string>;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return R::failure(systemError("Cannot create the folder", path, errno));
    }
    auto descriptor = platform::FileDescriptor::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (!descriptor) {
        int error = errno;
        if (error == ELOOP || error == ENOTDIR) {
            return R::failure("Refusing the folder " + path.string() + ": it is not a folder or is a symbolic link");
        }
        return R::failure(systemError("Cannot open the folder", path, error));
    }
    const int folderDescriptor = descriptor.get();
    PrivateFolder folder(path, std::move(descriptor));
    struct stat status { };
    if (::fstat(folderDescriptor, &status) != 0) {
        return R::failure(systemError("Cannot inspect the folder", path, errno));
    }
    if (status.st_uid != ::geteuid()) {
        return R::failure("Refusing the folder " + path.string() + ": it belongs to another user");
    }
    if ((status.st_mode & 077) != 0 && ::fchmod(folderDescriptor, 0700) != 0) {
        return R::failure(systemError("Cannot restrict the folder", path, errno));
    }
    return R::success(std::move(folder));
}

Result<std::filesystem::path, std::string> PrivateFolder::writeNewFile(
    std::string_view name, std::string_view contents) const
{
    using R = Result<std::filesystem::path, std::string>;
    std::string fileName(name);
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." || fileName == "..") {
        return R::failure("Invalid file name \"" + fileName + "\"");
    }
    auto target = path_ / fileName;
    const auto error = platform::writeFileAtomically(
        descriptor_.get(), fileName, contents, {.mode = 0600, .replaceExisting = false});
    if (error) {
        return R::failure("Cannot write " + target.string() + ": " + error.message());
    }
    return R::success(target);
}

void PrivateFolder::removeOldestFiles(std::string_view namePrefix, Bounds bounds, std::string_view keep) const
{
    // A descriptor of its own: reading a directory moves its offset.
    platform::FileDescriptor listed(::openat(descriptor_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listed) {
        return;
    }
    DIR* directory = ::fdopendir(listed.get());
    if (!directory) {
        return;
    }
    listed.release();
    struct File {
        timespec modified;
        std::string name;
        std::uintmax_t size;
    };
    std::vector<File> files;
    std::uintmax_t total = 0;
    bool kept = false;
    while (const dirent* entry = ::readdir(directory)) {
        std::string_view name = entry->d_name;
        if (!name.starts_with(namePrefix)) {
            continue;
        }
        struct stat status { };
        if (::fstatat(descriptor_.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(status.st_mode)) {
            continue;
        }
        if (name == keep) {
            kept = true;
            total += static_cast<std::uintmax_t>(status.st_size);
            continue;
        }
        files.push_back({status.st_mtim, std::string(name), static_cast<std::uintmax_t>(status.st_size)});
        total += files.back().size;
    }
    ::closedir(directory);
    const std::size_t maxFiles = kept && bounds.files > 0 ? bounds.files - 1 : bounds.files;
    if (files.size() <= maxFiles && total <= bounds.bytes) {
        return;
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
        if (a.modified.tv_sec != b.modified.tv_sec) {
            return a.modified.tv_sec < b.modified.tv_sec;
        }
        if (a.modified.tv_nsec != b.modified.tv_nsec) {
            return a.modified.tv_nsec < b.modified.tv_nsec;
        }
        return a.name < b.name;
    });
    std::size_t count = files.size();
    for (const auto& file : files) {
        if (count <= maxFiles && total <= bounds.bytes) {
            break;
        }
        ::unlinkat(descriptor_.get(), file.name.c_str(), 0);
        --count;
        total -= file.size;
    }
}

std::filesystem::path errorLogFolderPath()
{
    std::filesystem::path base = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp && tmp[0] == '/') {
        base = tmp;
    }
    return base / (std::string(subsystemIdentifier) + "-" + std::to_string(::geteuid()));
}

} // namespace foundation::logging
