#include "platform/support/FileSystemSpace.h"

#include <sys/statvfs.h>

#include <cerrno>

namespace platform {

namespace {

FileSystemSpace spaceOf(const struct statvfs& facts)
{
    const std::uint64_t unit = facts.f_frsize ? facts.f_frsize : facts.f_bsize;
    return {std::uint64_t{facts.f_bavail} * unit, std::uint64_t{facts.f_blocks} * unit};
}

} // namespace

std::optional<FileSystemSpace> fileSystemSpace(std::filesystem::path folder)
{
    for (;;) {
        struct statvfs facts { };
        if (::statvfs(folder.c_str(), &facts) == 0)
            return spaceOf(facts);
        if (errno != ENOENT || !folder.has_relative_path() || folder == folder.parent_path())
            return std::nullopt;
        folder = folder.parent_path();
    }
}

std::optional<FileSystemSpace> fileSystemSpace(int descriptor)
{
    struct statvfs facts { };
    if (::fstatvfs(descriptor, &facts) != 0)
        return std::nullopt;
    return spaceOf(facts);
}

} // namespace platform
