#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/core/Result.h"

namespace vitrane::core {

// The content model's small operations on files, synchronous on the caller's thread. Those that
// may fail give the file system's error; the others turn a failure into a neutral answer.

// Whether something exists at the path (links followed); false when that cannot be told.
bool isReachable(const std::filesystem::path& path);

// The items of a folder, as paths below it. Anything that is not a folder (a regular file, a
// missing path) gives an empty list; a folder that cannot be told to be one or not fails.
// Recursive: the whole subtree (links to folders are not entered), or an empty list when the walk
// meets an error; otherwise the folder's own items, a listing error failing.
foundation::Result<std::vector<std::filesystem::path>, std::error_code> directoryContents(
    const std::filesystem::path& folder, bool recursive);

// The item's modification date; absent when it cannot be read.
std::optional<std::chrono::system_clock::time_point> modificationDate(const std::filesystem::path& path);

// The absolute path with links and dots resolved; absent when it cannot be (a missing item).
std::optional<std::string> canonicalPath(const std::filesystem::path& path);

// Makes the folder with its missing parents when nothing exists at the path; an existing item,
// folder or file, is left as it is and is no error.
std::error_code createDirectoryIfNeeded(const std::filesystem::path& path);

// Removes the item (a folder with everything in it) when something exists at the path; nothing
// there is no error.
std::error_code removeIfReachable(const std::filesystem::path& path);

// Whether the item is a folder (links followed); false when that cannot be read.
bool isDirectory(const std::filesystem::path& path);

// Whether the item's name begins with a dot.
bool isHidden(const std::filesystem::path& path);

// The size of a regular file; 0 for anything else. Fails when the item's kind cannot be read
// (a missing item).
foundation::Result<std::uintmax_t, std::error_code> fileSize(const std::filesystem::path& path);

} // namespace vitrane::core
