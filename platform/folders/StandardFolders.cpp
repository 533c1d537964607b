#include "platform/folders/StandardFolders.h"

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

} // namespace platform
