#include "foundation/logging/PrivateFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/logging/Identifiers.h"

namespace foundation::logging {

namespace {

std::string systemError(std::string_view what, const std::filesystem::path& path, int error)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

std::string randomSuffix()
{
    unsigned char bytes[8] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Uniqueness of the side name only avoids collisions; O_EXCL keeps it safe.
        auto value = static_cast<unsigned long long>(::getpid()) ^ reinterpret_cast<std::uintptr_t>(&bytes);
        std::memcpy(bytes, &value, sizeof bytes);
    }
    char text[17];
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    }
    return text;
}

} // namespace

Result<PrivateFolder, std::string> PrivateFolder::open(const std::filesystem::path& path)
{
    using R = Result<PrivateFolder, std::string>;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return R::failure(systemError("Cannot create the folder", path, errno));
    }
    int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        int error = errno;
        if (error == ELOOP || error == ENOTDIR) {
            return R::failure("Refusing the folder " + path.string() + ": it is not a folder or is a symbolic link");
        }
        return R::failure(systemError("Cannot open the folder", path, error));
    }
    PrivateFolder folder(path, descriptor);
    struct stat status { };
    if (::fstat(descriptor, &status) != 0) {
        return R::failure(systemError("Cannot inspect the folder", path, errno));
    }
    if (status.st_uid != ::geteuid()) {
        return R::failure("Refusing the folder " + path.string() + ": it belongs to another user");
    }
    if ((status.st_mode & 077) != 0 && ::fchmod(descriptor, 0700) != 0) {
        return R::failure(systemError("Cannot restrict the folder", path, errno));
    }
    return R::success(std::move(folder));
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : path_(std::move(other.path_))
    , descriptor_(std::exchange(other.descriptor_, -1))
{
}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        path_ = std::move(other.path_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

PrivateFolder::~PrivateFolder()
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

Result<std::filesystem::path, std::string> PrivateFolder::writeNewFile(
    std::string_view name, std::string_view contents) const
{
    using R = Result<std::filesystem::path, std::string>;
    std::string fileName(name);
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." || fileName == "..") {
        return R::failure("Invalid file name \"" + fileName + "\"");
    }
    std::string sideName = "." + fileName + "~" + randomSuffix();
    auto target = path_ / fileName;
    int file = ::openat(descriptor_, sideName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) {
        return R::failure(systemError("Cannot create", path_ / sideName, errno));
    }
    int error = 0;
    while (!contents.empty()) {
        ssize_t written = ::write(file, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            break;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(file) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0
        && ::renameat2(descriptor_, sideName.c_str(), descriptor_, fileName.c_str(), RENAME_NOREPLACE) != 0) {
        error = errno;
        if (error == EINVAL || error == ENOSYS) {
            // File systems without no-replace renames: a hard link also
            // refuses to replace an existing name.
            error = ::linkat(descriptor_, sideName.c_str(), descriptor_, fileName.c_str(), 0) == 0 ? 0 : errno;
            if (error == 0) {
                ::unlinkat(descriptor_, sideName.c_str(), 0);
                return R::success(target);
            }
        }
    }
    if (error != 0) {
        ::unlinkat(descriptor_, sideName.c_str(), 0);
        return R::failure(systemError("Cannot write", target, error));
    }
    return R::success(target);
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
