#include "foundation/core/ResourceFolders.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "foundation/logging/Log.h"

namespace foundation {

namespace {

bool isResourceFolder(const std::filesystem::path& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

} // namespace

std::vector<std::filesystem::path> resourceSearchFolders(
    std::string_view overrideVariable, const std::filesystem::path& installedShareFolder)
{
    std::vector<std::filesystem::path> folders;
    const std::string variable(overrideVariable);
    if (const char* override = std::getenv(variable.c_str()); override && *override) {
        // Outside input: only a folder is taken, never a file or anything else it might name.
        if (isResourceFolder(override))
            folders.emplace_back(override);
        else
            logging::Log::warning(variable + " does not name a folder; it is ignored");
    }
    std::error_code error;
    if (const auto executable = std::filesystem::read_symlink("/proc/self/exe", error); !error)
        folders.push_back(executable.parent_path());
    folders.push_back(installedShareFolder);
    return folders;
}

std::optional<std::filesystem::path> findResourceFolder(
    const std::vector<std::filesystem::path>& candidates, std::string_view name)
{
    for (const auto& folder : candidates) {
        if (!isResourceFolder(folder))
            continue;
        auto resources = folder / name;
        if (isResourceFolder(resources))
            return resources;
    }
    return std::nullopt;
}

} // namespace foundation

namespace foundation {

std::filesystem::path deploymentFolder()
{
    constexpr const char* variable = "VITRANE_DEPLOYMENT_DIR";
    if (const char* override = std::getenv(variable); override && *override) {
        if (isResourceFolder(override))
            return override;
        logging::Log::warning(std::string(variable) + " does not name a folder; it is ignored");
    }
    return "/etc/vitrane";
}

std::filesystem::path deploymentRootsFolder()
{
    return deploymentFolder() / "roots";
}

std::filesystem::path deploymentProfilesFolder()
{
    return deploymentFolder() / "profiles";
}

} // namespace foundation
