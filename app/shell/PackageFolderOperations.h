#pragma once

#include <filesystem>
#include <system_error>

namespace vitrane::app {

// The file operations of the package swap: whole folders are tested, removed and renamed, never
// copied or merged. Tests replace it to make one operation fail.
class PackageFolderOperations {
public:
    virtual ~PackageFolderOperations() = default;

    virtual bool exists(const std::filesystem::path& path);
    // Removes the folder and everything in it; the error when that fails.
    virtual std::error_code remove(const std::filesystem::path& path);
    // Renames the folder; fails when the destination exists and is not empty, or the source is
    // missing.
    virtual std::error_code move(const std::filesystem::path& from, const std::filesystem::path& to);
};

} // namespace vitrane::app
