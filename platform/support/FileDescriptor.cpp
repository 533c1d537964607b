#include "platform/support/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileDescriptor FileDescriptor::open(const char* path, int flags, unsigned mode)
{
    return openAt(AT_FDCWD, path, flags, mode);
}

FileDescriptor FileDescriptor::openAt(int folder, const char* name, int flags, unsigned mode)
{
    int descriptor = -1;
    do {
        descriptor = ::openat(folder, name, flags, static_cast<mode_t>(mode));
    } while (descriptor < 0 && errno == EINTR);
    return FileDescriptor(descriptor);
}

void FileDescriptor::reset(int descriptor) noexcept
{
    const int saved = errno;
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = descriptor;
    errno = saved;
}

int FileDescriptor::close() noexcept
{
    const int descriptor = release();
    if (descriptor < 0)
        return EBADF;
    return ::close(descriptor) == 0 || errno == EINTR ? 0 : errno;
}

int FileDescriptor::writeAll(std::string_view bytes) const
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int FileDescriptor::readAll(std::string& out) const
{
    // Sized once, so the text is not copied as it grows, and the buffer is
    // cleared afterwards: files read this way may hold secrets.
    struct stat info { };
    if (::fstat(descriptor_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        out.reserve(out.size() + static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    int error = 0;
    for (;;) {
        const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            error = count < 0 ? errno : 0;
            break;
        }
        out.append(buffer, static_cast<std::size_t>(count));
    }
    explicit_bzero(buffer, sizeof buffer);
    return error;
}

int FileDescriptor::readAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& bytesRead) const
{
    bytesRead = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (bytesRead < count) {
        const std::uint64_t position = offset + bytesRead;
        // An offset beyond what off_t holds lies past the end of any file.
        if (position < offset || position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
            return 0;
        const ssize_t got = ::pread(descriptor_, bytes + bytesRead, count - bytesRead, static_cast<off_t>(position));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            break;
        bytesRead += static_cast<std::size_t>(got);
    }
    return 0;
}

} // namespace platform
