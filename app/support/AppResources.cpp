#include "app/support/AppResources.h"

#include "foundation/core/ResourceFolders.h"

#ifndef VITRANE_INSTALL_PREFIX
#define VITRANE_INSTALL_PREFIX "/usr/local"
#endif

namespace vitrane::app {

std::optional<std::filesystem::path> findAppResources(const std::vector<std::filesystem::path>& candidates)
{
    return foundation::findResourceFolder(candidates, appResourcesFolderName);
}

const std::optional<std::filesystem::path>& appResourcesFolder()
{
    static const std::optional<std::filesystem::path> folder = findAppResources(foundation::resourceSearchFolders(
        appResourcesOverride, std::filesystem::path(VITRANE_INSTALL_PREFIX) / "share"));
    return folder;
}

} // namespace vitrane::app
