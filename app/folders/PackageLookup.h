#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vitrane::app {

// A content package on disk is a folder with exactly this path extension holding "manifest.json".
inline constexpr std::string_view packageExtension = ".qvpkg";
// The user default naming the test package archive (spelled so).
inline constexpr std::string_view testPackageDefaultsKey = "pacakgeURL";

// The immediate entries of the folder (hidden ones too) whose extension is exactly "qvpkg", in
// ascending order of their names compared by code point after canonical (NFC) normalisation.
// Nothing when the folder cannot be listed.
std::optional<std::vector<std::filesystem::path>> sortedPackageCandidates(const std::filesystem::path& folder);

// The first of the folders whose "manifest.json" reads with at least one byte; a folder whose
// manifest is missing, unreadable or empty is skipped.
std::optional<std::filesystem::path> firstPackageWithManifest(const std::vector<std::filesystem::path>& packages);

// The first usable package of the sorted candidates of the folder; nothing when it cannot be
// listed.
std::optional<std::filesystem::path> installedPackageIn(const std::filesystem::path& folder);

// Unzips the local archive that the address names (a "file:" URL, parsed as a URL, never as a
// path) into the destination and gives the first package folder there in listing order, manifest
// unchecked. Nothing when the text is no URL, names no local file, or the archive does not unzip
// safely.
std::optional<std::filesystem::path> unzippedTestPackage(
    const std::string& address, const std::filesystem::path& destination);

} // namespace vitrane::app
