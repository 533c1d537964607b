#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "app/lifecycle/Lifecycle.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"

namespace vitrane::app {

// What every lifecycle the tests make starts from: the given settings stores, the legacy and
// credential secret stores as files of `folder`, no package installed by the old program and no
// legacy items to copy, and an exit that returns. Each test sets the rest (packages, ports,
// configuration) and replaces what it needs otherwise.
inline Lifecycle::Collaborators quietCollaborators(std::shared_ptr<platform::UserDefaults> standard,
    std::shared_ptr<platform::UserDefaults> group, const std::filesystem::path& folder)
{
    Lifecycle::Collaborators collaborators;
    collaborators.userDefaults = std::move(standard);
    collaborators.groupUserDefaults = std::move(group);
    collaborators.legacySecretStore = platform::SecretStore::makeFileStore(folder / "legacy-secrets");
    collaborators.credentialStore = platform::SecretStore::makeFileStore(folder / "credentials");
    collaborators.legacyInstalledPackageURL = [] { return std::optional<std::filesystem::path>(); };
    collaborators.copyLegacyItemsToNewLocation = [] { return false; };
    collaborators.exit = [](int) {};
    return collaborators;
}

} // namespace vitrane::app
