#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/core/Result.h"
#include "platform/support/FileDescriptor.h"

namespace foundation::logging {

// A folder that only the current user can use, for files that must not be
// planted or read by anyone else (the shared temporary folder is writable by
// every user). Opening makes the folder with mode 0700 when it is missing and
// refuses one that is a symbolic link, not a folder, or owned by another user;
// a folder of ours with looser permissions is tightened to 0700. Files are
// then made relative to the open folder, so a path swapped after the checks
// cannot redirect them.
class PrivateFolder {
public:
    static Result<PrivateFolder, std::string> open(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }

    // Writes a new file atomically (platform::writeFileAtomically): into a
    // side file, created exclusively and never through a link, that is
    // flushed and then moved into place. Fails when a file of that name
    // already exists. Gives the file's path.
    Result<std::filesystem::path, std::string> writeNewFile(std::string_view name, std::string_view contents) const;

    struct Bounds {
        std::size_t files;
        std::uintmax_t bytes;
    };
    // Removes the oldest (by modification time, then name) regular files
    // whose names begin with the prefix until they are within the bounds; the
    // file named `keep` counts but is never removed. Other files and folders
    // stay. Files another process removes meanwhile are no trouble.
    void removeOldestFiles(std::string_view namePrefix, Bounds bounds, std::string_view keep) const;

private:
    PrivateFolder(std::filesystem::path path, platform::FileDescriptor descriptor)
        : path_(std::move(path))
        , descriptor_(std::move(descriptor))
    {
    }

    std::filesystem::path path_;
    platform::FileDescriptor descriptor_;
};

// The per-user folder for the logging package's error-log files:
// "com.vastel.ozt.tolvar.TolvarLogger-<uid>" in $TMPDIR (or /tmp).
std::filesystem::path errorLogFolderPath();

} // namespace foundation::logging
