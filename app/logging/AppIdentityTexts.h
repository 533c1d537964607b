#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vitrane::app {

// The application's name as shown, its version and its build, each computed on first use and
// kept for the life of the process. Any thread.
//
// The display name is the text "CFBundleDisplayName" of the resource folder's translation table
// of the current locale ("<language>_<region>.json"), else "Scovel".
const std::string& appDisplayName();
// The identity's version and build; empty when it has none.
const std::string& appShortVersion();
const std::string& appBuildNumber();

// The display name read from a resource folder for a locale: nothing when the folder, the table
// or the entry is missing or the entry is no text.
std::optional<std::string> localizedDisplayName(
    const std::optional<std::filesystem::path>& resourcesFolder, const std::string& localeIdentifier);

} // namespace vitrane::app
