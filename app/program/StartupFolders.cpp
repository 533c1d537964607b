#include "app/program/StartupFolders.h"

#include <system_error>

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

std::optional<std::string> makeStartupFolders()
{
    const fs::path logs = logFolder(AppFolder::logs);
    if (auto failed = makeRequiredFolder(logs.parent_path(), "The persistent data folder"))
        return failed;
    return makeRequiredFolder(logs, "The log folder");
}

} // namespace vitrane::app
