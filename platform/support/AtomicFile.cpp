#include "platform/support/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/support/FileDescriptor.h"

namespace platform {

namespace {

constexpr std::string_view temporaryMarker = ".tmp-";
constexpr std::size_t suffixLength = 6;

std::error_code systemError(int error)
{
    return {error, std::generic_category()};
}

bool isSuffixCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string randomSuffix()
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[suffixLength] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Only collisions are at stake (O_EXCL keeps the creation safe).
        static unsigned counter = 0;
        const auto seed
            = static_cast<unsigned long>(::getpid()) * 2654435761u + ++counter + static_cast<unsigned long>(::clock());
        std::memcpy(bytes, &seed, std::min(sizeof seed, sizeof bytes));
    }
    std::string suffix;
    for (const auto byte : bytes)
        suffix.push_back(alphabet[byte % (sizeof alphabet - 1)]);
    return suffix;
}

// A new, locked temporary file for `name`. A cleaner may remove the file
// between its creation and the lock; then it has no name left and another
// is made.
FileDescriptor makeTemporaryFile(int folder, std::string_view name, unsigned mode, std::string& temporaryName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName.assign(name).append(temporaryMarker).append(randomSuffix());
        auto file = FileDescriptor::openAt(
            folder, temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (!file) {
            if (errno == EEXIST)
                continue;
            return file;
        }
        int locked = 0;
        do {
            locked = ::flock(file.get(), LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        struct stat info { };
        if (locked != 0 || ::fstat(file.get(), &info) != 0) {
            const int error = errno;
            ::unlinkat(folder, temporaryName.c_str(), 0);
            errno = error;
            return {};
        }
        if (info.st_nlink > 0)
            return file;
    }
    errno = EEXIST;
    return {};
}

int moveIntoPlace(int folder, const std::string& temporaryName, std::string_view name, bool replace)
{
    const std::string target(name);
    if (replace)
        return ::renameat(folder, temporaryName.c_str(), folder, target.c_str()) == 0 ? 0 : errno;
    if (::renameat2(folder, temporaryName.c_str(), folder, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without no-replace renames: a hard link also refuses to
    // replace an existing name.
    if (::linkat(folder, temporaryName.c_str(), folder, target.c_str(), 0) != 0)
        return errno;
    ::unlinkat(folder, temporaryName.c_str(), 0);
    return 0;
}

bool isPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

} // namespace

std::string_view temporaryFileTarget(std::string_view fileName)
{
    if (fileName.size() <= temporaryMarker.size() + suffixLength)
        return {};
    const auto marker = fileName.size() - suffixLength - temporaryMarker.size();
    if (fileName.substr(marker, temporaryMarker.size()) != temporaryMarker)
        return {};
    for (const char c : fileName.substr(fileName.size() - suffixLength)) {
        if (!isSuffixCharacter(c))
            return {};
    }
    return fileName.substr(0, marker);
}

std::error_code writeFileAtomically(
    int folder, std::string_view name, std::string_view contents, AtomicFileOptions options)
{
    if (!isPlainName(name))
        return systemError(EINVAL);
    std::string temporaryName;
    auto file = makeTemporaryFile(folder, name, options.mode, temporaryName);
    if (!file)
        return systemError(errno);
    int error = ::fchmod(file.get(), static_cast<mode_t>(options.mode)) == 0 ? 0 : errno;
    if (error == 0)
        error = file.writeAll(contents);
    if (error == 0 && ::fsync(file.get()) != 0)
        error = errno;
    if (error == 0)
        error = moveIntoPlace(folder, temporaryName, name, options.replaceExisting);
    if (error != 0) {
        ::unlinkat(folder, temporaryName.c_str(), 0);
        return systemError(error);
    }
    // The rename lasts only once the folder is on disk too.
    ::fsync(folder);
    return {};
}

std::error_code writeFileAtomically(
    const std::filesystem::path& path, std::string_view contents, AtomicFileOptions options)
{
    const auto parent = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    auto folder = FileDescriptor::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!folder)
        return systemError(errno);
    return writeFileAtomically(folder.get(), path.filename().native(), contents, options);
}

std::size_t removeStaleTemporaryFiles(
    const std::filesystem::path& folderPath, const std::function<bool(std::string_view target)>& isTarget)
{
    auto folder = FileDescriptor::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!folder)
        return 0;
    // The listing gets a descriptor of its own: closedir() closes it.
    DIR* listing = ::fdopendir(::dup(folder.get()));
    if (!listing)
        return 0;
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        const auto target = temporaryFileTarget(name);
        if (target.empty() || !isTarget(target))
            continue;
        auto file = FileDescriptor::openAt(folder.get(), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        // A writer holds its file locked until the file is in place.
        if (!file || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Removed only while locked, and only if the name still is this file.
        struct stat opened { };
        struct stat named { };
        if (::fstat(file.get(), &opened) == 0 && S_ISREG(opened.st_mode)
            && ::fstatat(folder.get(), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino && ::unlinkat(folder.get(), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

} // namespace platform
