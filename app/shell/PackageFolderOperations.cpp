#include "app/shell/PackageFolderOperations.h"

namespace vitrane::app {

namespace fs = std::filesystem;

bool PackageFolderOperations::exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

std::error_code PackageFolderOperations::remove(const fs::path& path)
{
    std::error_code error;
    fs::remove_all(path, error);
    return error;
}

std::error_code PackageFolderOperations::move(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    // rename(2) replaces an empty destination folder; a folder with content stays and fails it.
    fs::rename(from, to, error);
    return error;
}

} // namespace vitrane::app
