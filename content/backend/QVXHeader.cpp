#include "content/backend/QVXHeader.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/core/ResourceFolders.h"
#include "foundation/logging/Log.h"

#ifndef VITRANE_INSTALL_PREFIX
#define VITRANE_INSTALL_PREFIX "/usr/local"
#endif

namespace vitrane::core {

std::optional<std::filesystem::path> findCoreResourceBundle(const std::vector<std::filesystem::path>& candidates)
{
    return foundation::findResourceFolder(candidates, coreResourceBundleName);
}

std::optional<std::filesystem::path> findInstalledCoreResourceBundle()
{
    return findCoreResourceBundle(foundation::resourceSearchFolders(
        coreResourceBundleOverride, std::filesystem::path(VITRANE_INSTALL_PREFIX) / "share"));
}

const std::filesystem::path& coreResourceBundle()
{
    static const std::filesystem::path bundle = [] {
        auto found = findInstalledCoreResourceBundle();
        if (!found) {
            // An installation fault: said on standard error too, since logging may not be set up yet.
            constexpr const char* message = "unable to find bundle named VitraneCore_VitraneCore";
            foundation::logging::Log::fatal(message);
            std::fprintf(stderr, "%s\n", message);
            std::abort();
        }
        return std::move(*found);
    }();
    return bundle;
}

} // namespace vitrane::core
