#include "app/support/AppResources.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "foundation/logging/Log.h"

#ifndef VITRANE_INSTALL_PREFIX
#define VITRANE_INSTALL_PREFIX "/usr/local"
#endif

namespace vitrane::app {

namespace {

bool isFolder(const std::filesystem::path& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

std::vector<std::filesystem::path> candidateFolders()
{
    std::vector<std::filesystem::path> folders;
    if (const char* override = std::getenv(std::string(appResourcesOverride).c_str()); override && *override) {
        // Outside input: only a folder is taken, never a file or anything else it might name.
        if (isFolder(override))
            folders.emplace_back(override);
        else
            foundation::logging::Log::warning(
                std::string(appResourcesOverride) + " does not name a folder; it is ignored");
    }
    std::error_code error;
    if (const auto executable = std::filesystem::read_symlink("/proc/self/exe", error); !error)
        folders.push_back(executable.parent_path());
    folders.push_back(std::filesystem::path(VITRANE_INSTALL_PREFIX) / "share");
    return folders;
}

} // namespace

std::optional<std::filesystem::path> findAppResources(const std::vector<std::filesystem::path>& candidates)
{
    for (const auto& folder : candidates) {
        if (!isFolder(folder))
            continue;
        auto resources = folder / appResourcesFolderName;
        if (isFolder(resources))
            return resources;
    }
    return std::nullopt;
}

const std::optional<std::filesystem::path>& appResourcesFolder()
{
    static const std::optional<std::filesystem::path> folder = findAppResources(candidateFolders());
    return folder;
}

} // namespace vitrane::app
