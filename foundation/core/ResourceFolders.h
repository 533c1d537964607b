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

namespace foundation {

// The folder a deployment fills with what the program cannot ship: "roots" holds the retailer's
// root certificates (PEM files, trust anchors of the non-production environments only) and
// "profiles" the configuration profiles' certificates ("<certificate name>.cer"). It is
// "/etc/vitrane" unless VITRANE_DEPLOYMENT_DIR names another folder (a test, or run.sh's own copy);
// an override that is not a folder is logged and the default is used.
std::filesystem::path deploymentFolder();
std::filesystem::path deploymentRootsFolder();
std::filesystem::path deploymentProfilesFolder();

} // namespace foundation
