#include "app/support/AppResources.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/core/ResourceFolders.h"

#ifndef VITRANE_INSTALL_PREFIX
#define VITRANE_INSTALL_PREFIX "/usr/local"
#endif

namespace vitrane::app {

std::optional<std::filesystem::path> findAppResources(const std::vector<std::filesystem::path>& candidates)
{
    return foundation::findResourceFolder(candidates, appResourcesFolderName);
}

namespace {

std::optional<std::filesystem::path> lookUpAppResources()
{
    const std::string variable(appResourcesOverride);
    if (const char* named = std::getenv(variable.c_str()); named && *named) {
        // A named location is the only one: a wrong name ends the start with the configuration's
        // message instead of quietly running on another copy of the resources.
        auto found = findAppResources({std::filesystem::path(named)});
        if (!found) {
            // Straight to standard error: the configuration's stop follows at once, before the
            // log would write it.
            const std::string text
                = variable + " names no folder holding " + std::string(appResourcesFolderName) + ": " + named;
            std::fprintf(stderr, "%s\n", text.c_str());
            std::fflush(stderr);
        }
        return found;
    }
    return findAppResources(foundation::resourceSearchFolders(
        appResourcesOverride, std::filesystem::path(VITRANE_INSTALL_PREFIX) / "share"));
}

} // namespace

const std::optional<std::filesystem::path>& appResourcesFolder()
{
    static const std::optional<std::filesystem::path> folder = lookUpAppResources();
    return folder;
}

} // namespace vitrane::app
