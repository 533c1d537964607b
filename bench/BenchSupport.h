#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <glib.h>
#include <unistd.h>

namespace benchsupport {

// A folder of this process under the temporary folder, made at its first use and kept for the
// whole run (one per name).
inline std::filesystem::path processFolder(const std::string& name)
{
    auto path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
}

// Runs the default main context until `done` says so.
inline void pumpUntil(const std::function<bool()>& done)
{
    while (!done())
        g_main_context_iteration(nullptr, TRUE);
}

} // namespace benchsupport
