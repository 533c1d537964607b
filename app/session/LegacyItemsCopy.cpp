#include "app/session/LegacyItemsCopy.h"

#include <string>
#include <system_error>
#include <vector>

#include "app/folders/AppFolder.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/SystemLog.h"
#include "platform/folders/StandardFolders.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::logging::Level;
using foundation::logging::Log;
using foundation::logging::SystemLog;

namespace {

constexpr std::string_view logPrefix = "copyLegacyItemsToNewLocation";

struct UpdatesLog {
    std::shared_ptr<SystemLog> log = SystemLog::current();
    std::shared_ptr<const SystemLog::Handle> handle = log->handle("com.vastel.ozt.VitraneApp", "Updates");

    void write(SystemLog::Type type, const std::string& text) const
    {
        if (log->isEnabled(*handle, type))
            log->write(*handle, type, text);
    }
};

// Copies every entry of one folder; the first failure is returned.
std::error_code copyEntries(
    const UpdatesLog& updates, const fs::path& source, const fs::path& destination, std::string_view folderName)
{
    std::error_code error;
    fs::create_directories(destination, error);
    if (error)
        return error;
    std::vector<fs::path> entries;
    fs::directory_iterator listing(source, error);
    for (auto it = fs::begin(listing); !error && it != fs::end(listing); it.increment(error))
        entries.push_back(it->path());
    if (error)
        return error;
    for (const auto& entry : entries) {
        const auto name = entry.filename().string();
        if (name == ".DS_Store")
            continue;
        const auto line = std::string(logPrefix) + ": copying '" + name + "' to " + std::string(folderName) + " dir";
        updates.write(SystemLog::Type::defaultType, line);
        Log::log(Level::info, *Log::logManager(), Log::name(), true, line);
        const auto target = destination / name;
        // A folder copied onto an existing one would be merged into it: existing entries fail.
        const auto status = fs::symlink_status(target, error);
        if (error && status.type() != fs::file_type::not_found)
            return error;
        if (fs::exists(status))
            return std::make_error_code(std::errc::file_exists);
        fs::copy(entry, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
        if (error)
            return error;
    }
    return {};
}

} // namespace

bool copyLegacyItemsToNewLocation()
{
    return copyLegacyItems(platform::documentsFolder(), vitraneURL(AppFolder::packages), vitraneURL(AppFolder::videos));
}

bool copyLegacyItems(
    const fs::path& legacyDocuments, const fs::path& packagesDestination, const fs::path& videosDestination)
{
    const UpdatesLog updates;
    auto error = copyEntries(updates, legacyDocuments / "packages", packagesDestination, "packages");
    if (!error)
        error = copyEntries(updates, legacyDocuments / "videos", videosDestination, "videos");
    if (error) {
        updates.write(SystemLog::Type::error, std::string(logPrefix) + " failed: " + error.message());
        Log::error([&] { return std::string(logPrefix) + " failed: " + error.message(); });
        return false;
    }
    const auto complete = std::string(logPrefix) + ": complete";
    updates.write(SystemLog::Type::defaultType, complete);
    Log::log(Level::info, *Log::logManager(), Log::name(), true, complete);
    return true;
}

} // namespace vitrane::app
