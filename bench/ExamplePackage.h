#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/core/Result.h"

namespace vitrane::core {
class Package;
class Page;
} // namespace vitrane::core

namespace vitrane::bench {

// A file or folder that could not be used and why.
struct FileProblem {
    std::filesystem::path file;
    std::string reason;

    // "<file>: <reason>"
    std::string text() const { return file.string() + ": " + reason; }
};

// The example package that comes with the sources.
std::filesystem::path examplePackageFolder();

// The runtime preview selections beside a package folder: "X.qvpkg" gives "X.rtps".
std::filesystem::path runtimePreviewSettingsFile(const std::filesystem::path& packageFolder);

// Opens a package folder as the program opens every package: the package and its pages and
// components read through a package archive reader of its own (so a folder opened again is read
// again), the main loop running meanwhile; then the runtime preview selections of the sibling
// ".rtps" file applied, as the builder preview does, and the content of the locale it shows read
// (the other locales' when it switches to them). A missing or unreadable selections file is
// logged and the package keeps its own selections. Fails, naming the folder, when the package or
// one of its pages or components does not read.
foundation::Result<std::shared_ptr<core::Package>, FileProblem> openPackage(const std::filesystem::path& folder);

// The page's tree file inside the package folder ("<UUID>.qvpg/viewData.json").
std::filesystem::path pageTreeFile(const core::Package& package, const core::Page& page);

} // namespace vitrane::bench
