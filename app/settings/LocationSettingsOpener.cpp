#include "app/settings/LocationSettingsOpener.h"

#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "foundation/logging/Log.h"
#include "platform/system/UrlOpener.h"

namespace vitrane::app {

namespace {

// The program's full path in the first folder of the search path that holds it as an executable
// file; nothing when none does. A name with a slash is not looked up.
std::optional<std::string> findProgram(const std::string& name, const std::optional<std::string>& searchPath)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    std::string folders;
    if (searchPath) {
        folders = *searchPath;
    } else if (const char* path = g_getenv("PATH")) {
        folders = path;
    }
    std::istringstream list(folders);
    std::string folder;
    while (std::getline(list, folder, ':')) {
        if (folder.empty())
            continue;
        const auto candidate = std::filesystem::path(folder) / name;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::nullopt;
}

} // namespace

LocationSettingsOutcome openLocationSettings(const LocationSettingsOpener& opener)
{
    const std::string address(locationSettingsAddress);
    const auto urls = opener.urls ? opener.urls : platform::UrlOpener::system();
    if (urls && urls->canOpen(address) && urls->open(address))
        return LocationSettingsOutcome::openedAddress;

    const auto program = findProgram(opener.panelProgram, opener.searchPath);
    if (!program)
        return LocationSettingsOutcome::nothing;
    std::vector<gchar*> argv;
    argv.push_back(const_cast<gchar*>(program->c_str()));
    for (const auto& argument : opener.panelArguments)
        argv.push_back(const_cast<gchar*>(argument.c_str()));
    argv.push_back(nullptr);
    GError* error = nullptr;
    // Without a reaping flag GLib detaches the program (it belongs to init once started).
    const gboolean started = g_spawn_async(nullptr, argv.data(), nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr, nullptr,
        &error);
    if (!started) {
        foundation::logging::Log::error(std::string("Could not open the location settings: ") + (error ? error->message : "unknown error"));
        if (error)
            g_error_free(error);
        return LocationSettingsOutcome::nothing;
    }
    return LocationSettingsOutcome::startedPanel;
}

} // namespace vitrane::app
