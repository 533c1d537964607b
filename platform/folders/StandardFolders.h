#pragma once

#include <filesystem>

namespace platform {

// The user's folders that the desktop names. Nothing here creates a folder.

// The user's documents folder: the XDG documents folder (user-dirs.dirs, through GLib), else
// "Documents" in the home folder. GLib reads both once per process.
std::filesystem::path documentsFolder();

} // namespace platform
