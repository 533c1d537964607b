#include "content/backend/QVXHeader.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "foundation/logging/Log.h"

#ifndef VITRANE_INSTALL_PREFIX
#define VITRANE_INSTALL_PREFIX "/usr/local"
#endif

namespace vitrane::core {

namespace {

bool isFolder(const std::filesystem::path& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

std::vector<std::filesystem::path> candidateFolders()
{
    std::vector<std::filesystem::path> folders;
    if (const char* override = std::getenv(std::string(coreResourceBundleOverride).c_str()); override && *override) {
        // Outside input: only a folder is taken, never a file or anything else it might name.
        if (isFolder(override))
            folders.emplace_back(override);
        else
            foundation::logging::Log::warning(
                std::string(coreResourceBundleOverride) + " does not name a folder; it is ignored");
    }
    std::error_code error;
    if (const auto executable = std::filesystem::read_symlink("/proc/self/exe", error); !error)
        folders.push_back(executable.parent_path());
    folders.push_back(std::filesystem::path(VITRANE_INSTALL_PREFIX) / "share");
    return folders;
}

} // namespace

std::optional<std::filesystem::path> findCoreResourceBundle(const std::vector<std::filesystem::path>& candidates)
{
    for (const auto& folder : candidates) {
        if (!isFolder(folder))
            continue;
        auto bundle = folder / coreResourceBundleName;
        if (isFolder(bundle))
            return bundle;
    }
    return std::nullopt;
}

const std::filesystem::path& coreResourceBundle()
{
    static const std::filesystem::path bundle = [] {
        auto found = findCoreResourceBundle(candidateFolders());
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
