#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/Result.h"

namespace vitrane::examples {

// A file that could not be used and why.
struct FileProblem {
    std::filesystem::path file;
    std::string reason;

    // "<file>: <reason>"
    std::string text() const { return file.string() + ": " + reason; }
};

// One page of a sample package: its folder and what its files say about it.
struct SamplePage {
    // The page identifier as its manifest states it.
    std::string identifier;
    // The name from the page's settings; the identifier when the settings cannot be read.
    std::string name;
    std::filesystem::path folder;
    // The page's properties file, as its manifest names it.
    std::filesystem::path propertiesFile;

    std::filesystem::path viewDataFile() const { return folder / "viewData.json"; }
};

// A package folder read just far enough to show its pages: the manifest (identifier, asset
// folder), the page order of "pageIdentifiers.json" and, per page folder, its manifest and the
// name in its settings. It stands in for the package model until that exists; nothing here
// writes to the folder.
class SamplePackage {
public:
    // Reads the folder. Fails when the package manifest or its page list cannot be read, or no
    // page folder has a readable manifest; a page whose settings are unreadable is listed under
    // its identifier, and one whose view tree is unreadable says so when it is shown.
    static foundation::Result<SamplePackage, FileProblem> open(const std::filesystem::path& folder);

    const std::filesystem::path& folder() const { return folder_; }
    const std::string& identifier() const { return identifier_; }
    std::filesystem::path assetsFolder() const { return folder_ / assetsDirectory_; }
    // The content data of a locale ("en_US").
    std::filesystem::path contentDataFile(std::string_view locale) const;
    // In the package's order; the first is the start page.
    const std::vector<SamplePage>& pages() const { return pages_; }
    // The page with this name, else the one with this identifier (any letter case); null when none.
    const SamplePage* page(std::string_view nameOrIdentifier) const;

private:
    std::filesystem::path folder_;
    std::string identifier_;
    std::string assetsDirectory_ = "assets";
    std::vector<SamplePage> pages_;
};

// The sample package that comes with the sources.
std::filesystem::path showroomPackageFolder();

// A whole file as text, or why it cannot be read.
foundation::Result<std::string, FileProblem> readTextFile(const std::filesystem::path& file);

} // namespace vitrane::examples
