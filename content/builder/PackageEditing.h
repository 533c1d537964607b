#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "content/package/Package.h"

namespace vitrane::core {

class Page;

// A package in the builder's editing: its status set on the main queue, pages taken out, the
// assets rescanned, the comparison that tells unsaved changes apart, and the content folders
// swapped in from another package folder. The player reads packages as they were saved.

// The status assigned on the main queue; completes once it and its effects are done.
foundation::Future<Package::Done> setStatus(Package& package, PackageStatus status);
// Takes the page out of the pages and the page identifiers.
void removePage(Package& package, const Page& page);
// Removes every page of the page's identifier from a page list; the others keep their order.
void removePage(
    std::vector<std::shared_ptr<Page>>& pages, std::vector<foundation::UUID>& pageIdentifiers, const Page& removed);
// The asset folder the manifest names (a plain name, else "assets"), scanned.
void loadAssets(Package& package, const std::filesystem::path& packageFolder);
// The websites folder the manifest names in the package's folder; none for a package without one.
std::optional<std::filesystem::path> websitesURL(const Package& package);

// Settings equal but for the project, product, product families and content classes (and the
// dates, which equality leaves out too).
bool isEquivalent(const PackageSettings& settings, const PackageSettings& other);
// With comparePages: settings, local content, statuses, pages with their components, content
// actions and manifests. Without: settings (equivalent only, when both are local), manifests,
// content actions and page identifiers.
bool isEqual(Package& package, Package& other, bool comparePages);
// Both sides taken alike, so that C++20's reversed comparison finds one candidate.
inline bool operator==(Package& a, Package& b)
{
    return isEqual(a, b, false);
}

// Takes the content data, asset and websites folders of another package folder into the package's
// folder (nothing for a package without one): all three (here and there) must exist; they come in
// under temporary names, are swapped in by renames and the old ones removed last, so a failure
// leaves both folders as they were. Then the assets are rescanned and the current locale's content
// strings merged (existing kept).
Package::Failure replaceContentFolders(Package& package, const std::filesystem::path& source);

} // namespace vitrane::core
