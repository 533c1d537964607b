#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace foundation {

// Where a resource folder of the program is looked for, in order: under the folder the
// override variable names (only an existing folder counts; anything else is logged and
// ignored), next to the executable, then in the install prefix's share folder (given by the
// caller, whose build knows the prefix).
std::vector<std::filesystem::path> resourceSearchFolders(
    std::string_view overrideVariable, const std::filesystem::path& installedShareFolder);

// The first candidate folder holding a folder of that name; candidates that are not folders are
// skipped, and so is an entry of that name that is not a folder.
std::optional<std::filesystem::path> findResourceFolder(
    const std::vector<std::filesystem::path>& candidates, std::string_view name);

} // namespace foundation
