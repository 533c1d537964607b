#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vitrane::app {

// Makes a folder the program cannot run without, with its parents; an existing folder is fine.
// When it cannot be made, says what failed and where: the folder, and the part of its path that
// stops it (a file where a folder belongs, or the folder it could not be made in, with the
// system's reason). `what` names the folder for a person ("The log folder").
std::optional<std::string> makeRequiredFolder(const std::filesystem::path& folder, std::string_view what);

// The folders the start makes before anything is written: the persistent data folder (the base
// of every folder kept between runs) and the log folder inside it. The first failure, as above.
// Then the program's folders (the persistent data, its settings and data folders, its downloads
// in the caches) are narrowed to their owner, as narrowToOwner does.
std::optional<std::string> makeStartupFolders();

// Takes every permission of group and others from the folder and from every folder and regular
// file below it; links are neither followed nor changed, and what cannot be changed stays as it
// is. Nothing happens when the folder is missing or is a link.
void narrowToOwner(const std::filesystem::path& folder);

} // namespace vitrane::app
