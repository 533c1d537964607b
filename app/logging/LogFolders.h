#pragma once

#include <filesystem>
#include <functional>

namespace vitrane::app {

enum class AppFolder;

// Where the log folders are: the application folders (not in the caches) unless replaced, for
// tests that keep them in a temporary folder. Any thread.
using LogFolderLookup = std::function<std::filesystem::path(AppFolder)>;
std::filesystem::path logFolder(AppFolder folder);
// Null puts the application folders back.
void setLogFolderLookup(LogFolderLookup lookup);

} // namespace vitrane::app
