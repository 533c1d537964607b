#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace platform {

// A file system's size and the bytes an unprivileged writer may still take there.
struct FileSystemSpace {
    std::uint64_t available = 0;
    std::uint64_t total = 0;
};

// The file system of the folder, or of its nearest existing parent when it is still to be made;
// nothing when neither can be asked.
std::optional<FileSystemSpace> fileSystemSpace(std::filesystem::path folder);
// The file system an open file lies on.
std::optional<FileSystemSpace> fileSystemSpace(int descriptor);

} // namespace platform
