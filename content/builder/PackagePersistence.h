#pragma once

#include <filesystem>
#include <optional>

#include "content/model/PackageStatus.h"
#include "foundation/core/AnyError.h"
#include "foundation/future/Future.h"

namespace vitrane::core {

class EncryptionKey;
class Package;

// The earlier (version 6) folder layout of a package: each piece of its state in a file of its
// own ("manifest.json", "settings.json" with its texts sealed, "status.json",
// "pageIdentifiers.json", "localData.json", "stateProperties.json", "defaultContentActions.json",
// "productPriceCodes.json", "Attachments", "quelm_project", "quelm_product", "class_filter",
// "class_filters", "creator_version.json", "strings.json", "properties.json"). Pretty printed
// with sorted keys; each file replaced whole. Nothing in the application calls these: a builder
// does. Keep other changes of the package away while one runs.
struct PackagePersistence {
    using Failure = std::optional<foundation::AnyError>;
    // Into an existing folder; the package is not changed. The project, product and family files
    // beside the settings are sealed like them. Completes with the first failure; files already
    // written stay.
    static foundation::Future<Failure> write(
        Package& package, const std::filesystem::path& folder, const EncryptionKey& key);
    // Fills the package in step order; a given status is taken instead of "status.json". Completes
    // with the first failure; what was taken stays.
    static foundation::Future<Failure> read(Package& package, const std::filesystem::path& folder,
        const EncryptionKey& key, std::optional<PackageStatus> status = std::nullopt);
};

} // namespace vitrane::core
