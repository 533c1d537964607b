#include "app/program/StartupFolders.h"

#include <system_error>

#include <glib.h>

#include "app/folders/AppFolder.h"
#include "app/logging/LogFolders.h"

namespace vitrane::app {

namespace fs = std::filesystem;

namespace {

// The deepest part of the path that exists (the path itself when it does); empty when none does.
fs::path deepestExisting(const fs::path& folder)
{
    std::error_code error;
    for (fs::path part = folder; !part.empty(); part = part.parent_path()) {
        if (fs::symlink_status(part, error).type() != fs::file_type::not_found && !error)
            return part;
        if (part == part.parent_path())
            break;
    }
    return {};
}

} // namespace

std::optional<std::string> makeRequiredFolder(const fs::path& folder, std::string_view what)
{
    const std::string named = std::string(what) + " " + folder.string() + " cannot be made: ";
    std::error_code error;
    fs::create_directories(folder, error);
    if (!error && fs::is_directory(folder, error))
        return std::nullopt;
    const fs::path existing = deepestExisting(folder);
    std::error_code statusError;
    if (!existing.empty() && !fs::is_directory(existing, statusError))
        return named + existing.string() + " is not a folder.";
    if (!error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (existing.empty())
        return named + error.message() + ".";
    return named + "making it in " + existing.string() + " failed: " + error.message() + ".";
}

void narrowToOwner(const fs::path& folder)
{
    std::error_code error;
    const auto strip = [](const fs::path& path, const fs::file_status& status) {
        if ((status.permissions() & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none)
            return;
        std::error_code ignored;
        fs::permissions(path, fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove, ignored);
    };
    const auto top = fs::symlink_status(folder, error);
    if (error || top.type() != fs::file_type::directory)
        return;
    // The folder first: once it is closed, nothing inside can be swapped by another user.
    strip(folder, top);
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
        const auto status = walk->symlink_status(error);
        if (error)
            break;
        if (status.type() == fs::file_type::directory || status.type() == fs::file_type::regular)
            strip(walk->path(), status);
    }
}

std::optional<std::string> makeStartupFolders()
{
    const fs::path logs = logFolder(AppFolder::logs);
    if (auto failed = makeRequiredFolder(logs.parent_path(), "The persistent data folder"))
        return failed;
    auto failed = makeRequiredFolder(logs, "The log folder");
    // What earlier runs made under a wider mask (the device's identity, its store, what
    // shoppers did, the packages): the user's alone from now on.
    narrowToOwner(logs.parent_path());
    narrowToOwner(fs::path(g_get_user_config_dir()) / "vitrane");
    narrowToOwner(fs::path(g_get_user_data_dir()) / "vitrane");
    narrowToOwner(vitraneURL(AppFolder::packages, true));
    return failed;
}

} // namespace vitrane::app
