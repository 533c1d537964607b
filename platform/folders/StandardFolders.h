#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The user's folders that the desktop names. Nothing here creates a folder.

// The user's documents folder: the XDG documents folder (user-dirs.dirs, through GLib), else
// "Documents" in the home folder. GLib reads both once per process.
std::filesystem::path documentsFolder();

// The user's cache folder: the XDG cache home (through GLib, read once per process).
std::filesystem::path cachesFolder();

// The folder that the programs of one application group share: "vitrane/groups/<group>" in the
// XDG data home, made (0700) on the first request. Nothing when the group is no plain folder name
// or the folder cannot be made.
std::optional<std::filesystem::path> groupContainerFolder(std::string_view group);

} // namespace platform
