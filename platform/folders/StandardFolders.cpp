#include "platform/folders/StandardFolders.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

#include <glib.h>

namespace platform {

std::filesystem::path documentsFolder()
{
    // GLib answers the home folder itself when user-dirs.dirs names no documents folder; that is
    // not a documents folder, so it counts as none.
    const gchar* home = g_get_home_dir();
    const gchar* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    if (documents && *documents && !(home && std::filesystem::path(documents) == std::filesystem::path(home)))
        return documents;
    return std::filesystem::path(home ? home : "") / "Documents";
}

std::filesystem::path cachesFolder()
{
    return g_get_user_cache_dir();
}

std::optional<std::filesystem::path> groupContainerFolder(std::string_view group)
{
    // The name becomes one folder name: nothing that could climb out or name another folder.
    if (group.empty() || group == "." || group == ".." || group.find('/') != std::string_view::npos
        || group.find('\0') != std::string_view::npos)
        return std::nullopt;
    const auto groups = std::filesystem::path(g_get_user_data_dir()) / "vitrane" / "groups";
    const auto folder = groups / group;
    std::error_code error;
    std::filesystem::create_directories(groups, error);
    if (error)
        return std::nullopt;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!std::filesystem::is_directory(folder, error))
        return std::nullopt;
    return folder;
}

} // namespace platform
