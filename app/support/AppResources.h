#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace vitrane::app {

// The application's resource folder (the shipped "Configuration.plist" and the like) and where it
// is looked for.
inline constexpr std::string_view appResourcesFolderName = "VitraneApp_Resources";
// Names a folder that holds the resource folder (for tests and relocated installs).
inline constexpr std::string_view appResourcesOverride = "VITRANE_APP_RESOURCES";

// The first candidate folder holding a resource folder; candidates that are not folders are
// skipped, and so is a resource folder name that is not a folder.
std::optional<std::filesystem::path> findAppResources(const std::vector<std::filesystem::path>& candidates);

// Found once on first use: under the folder the override variable names, and only there when it
// is set (a name that holds none gives nothing, said on standard error); otherwise next to the
// executable, then in the install prefix's share folder. Nothing when none of them holds it.
const std::optional<std::filesystem::path>& appResourcesFolder();

} // namespace vitrane::app
