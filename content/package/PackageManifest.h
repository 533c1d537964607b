#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

// "manifest.json" of a package folder, written compact with its keys in declaration order. The
// four folder and file names are kept as read (and written back so); the folder is read through
// the *Name() accessors, which refuse anything but a plain name.
struct PackageManifest {
    static constexpr std::string_view defaultAssetsDirectory = "assets";
    static constexpr std::string_view defaultPackageStrings = "strings.json";
    static constexpr std::string_view defaultPackageProperties = "properties.json";
    static constexpr std::string_view defaultPackageWebsites = "websites";
    static constexpr std::int64_t currentPackageVersion = 7;

    std::int64_t version = 1;
    std::int64_t packageVersion = currentPackageVersion;
    foundation::UUID identifier = foundation::UUID::random();
    std::string assetsDirectory{defaultAssetsDirectory};
    std::string packageStrings{defaultPackageStrings};
    std::string packageProperties{defaultPackageProperties};
    std::string packageWebsites{defaultPackageWebsites};

    // The names to join to the package folder: the manifest's when it is a plain name (no "/", not
    // "." or ".."), else the default, since a downloaded manifest must not name a path outside
    // its folder.
    std::string assetsDirectoryName() const;
    std::string packageStringsName() const;
    std::string packagePropertiesName() const;
    std::string packageWebsitesName() const;

    bool operator==(const PackageManifest&) const = default;

    // "packageVersion" and "identifier" required; the rest optional (null counts as missing).
    static const foundation::coding::RecordCoding<PackageManifest>& coding();
};

// A single name within a folder: not empty, no "/" or NUL, not "." or "..".
bool isPlainFileName(std::string_view name);

} // namespace vitrane::core
