#include "webbridge/session/BaseResourcePath.h"

#include <glib.h>

#include <system_error>

#include "platform/web/FolderServer.h"

namespace vitrane::webbridge {

namespace fs = std::filesystem;

std::string baseResourcePath(const fs::path& packageFolder)
{
    if (!packageFolder.is_absolute())
        return {};
    gchar* uri = g_filename_to_uri(packageFolder.c_str(), nullptr, nullptr);
    if (!uri)
        return {};
    std::string text = uri;
    g_free(uri);
    return text;
}

std::optional<fs::path> resourceFolder(std::string_view baseResourcePath)
{
    const std::string text(baseResourcePath);
    // A C text: a NUL inside would cut it short.
    if (text.empty() || text.find('\0') != std::string::npos)
        return std::nullopt;
    if (text.rfind("file:", 0) == 0) {
        gchar* host = nullptr;
        gchar* name = g_filename_from_uri(text.c_str(), &host, nullptr);
        // Files of this machine only.
        const bool local = !host || std::string_view(host) == "localhost";
        g_free(host);
        if (!name)
            return std::nullopt;
        fs::path folder(name);
        g_free(name);
        if (!local)
            return std::nullopt;
        return folder;
    }
    if (text.front() == '/')
        return fs::path(text);
    return std::nullopt;
}

WebContentFolder WebContentFolder::resolve(const std::string& baseResourcePath, std::string_view rootDirectory)
{
    const auto package = resourceFolder(baseResourcePath);
    if (!package)
        return {InvalidBase{}};
    std::error_code error;
    const fs::path root = fs::canonical(*package, error);
    if (error || !fs::is_directory(root, error))
        return {InvalidBase{}};
    // Decoded segment by segment, as requests are: "%2e%2e" is "..", and refused like it; links
    // are followed to where they lead, which must still be inside the package.
    const auto folder = platform::web::resolveInsideFolder(root, rootDirectory);
    if (!folder || !fs::is_directory(*folder, error))
        return {InvalidRootDirectory{}};
    return {*folder};
}

bool isContainedRelativePath(const fs::path& path)
{
    if (path.is_absolute() || path.has_root_path())
        return false;
    for (const auto& part : path) {
        if (part == "..")
            return false;
    }
    return true;
}

} // namespace vitrane::webbridge
