#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vitrane::core {

class BindingBrowserService;
class Package;
struct ContentDataDictionary;

// What a data browser reads of a package's bound content through the binding browser.

// For each accessory of the package, in order, the first dictionary of the current locale's content
// whose identifier is its part number and whose title is exactly "accessory". Main queue.
std::vector<ContentDataDictionary> accessoryContentDictionaries(Package& package);
// The local archive files the service recorded, by package identifier text.
std::map<std::string, std::vector<std::filesystem::path>> contentArchives(const BindingBrowserService& service);
// The local archive files the shared binding browser recorded for the package.
std::optional<std::vector<std::filesystem::path>> contentArchiveURLs(const Package& package);

} // namespace vitrane::core
