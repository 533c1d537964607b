#pragma once

#include <filesystem>

namespace vitrane::app {

// Copies the entries of the older layout's "packages" and "videos" folders (directly inside the
// Documents folder) into the current "packages" and "videos" folders, in listing order,
// ".DS_Store" left out. The first failure (a folder that cannot be made or listed, an entry that
// cannot be copied or already exists at the destination) ends the copy; what was copied stays and
// the older folders are never touched. Logs each entry and the end to the system log (subsystem
// "com.vastel.ozt.VitraneApp", category "Updates") and the application log. True when everything
// was copied.
bool copyLegacyItemsToNewLocation();

// The same between the given folders.
bool copyLegacyItems(const std::filesystem::path& legacyDocuments, const std::filesystem::path& packagesDestination,
    const std::filesystem::path& videosDestination);

} // namespace vitrane::app
