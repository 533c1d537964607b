#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/document/Document.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/package/Package.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

namespace shelltests {

namespace fs = std::filesystem;

// A copy of the example package (with its preview selections beside it) that a test may spoil.
inline fs::path copyExamplePackage(const fs::path& folder)
{
    const auto copy = folder / "Example.qvpkg";
    fs::copy(VITRANE_EXAMPLE_PACKAGE, copy, fs::copy_options::recursive);
    const fs::path settings = fs::path(VITRANE_EXAMPLE_PACKAGE).replace_extension(".rtps");
    fs::copy_file(settings, folder / "Example.rtps");
    return copy;
}

// Opens the folder as a document, running the main loop until it is open (or refused).
inline std::shared_ptr<vitrane::app::Document> openDocument(
    const fs::path& folder, vitrane::app::Document::Collaborators collaborators = {})
{
    const vitrane::core::PackageArchiveReader reader;
    const auto future = vitrane::app::Document::open(reader, folder, std::move(collaborators));
    if (!testsupport::runMainLoopUntil([&] { return future.isCompleted(); }, std::chrono::seconds(60)))
        throw std::runtime_error("the document did not open");
    return *future.peek();
}

} // namespace shelltests

namespace shelltests {

// Document collaborators that load no prices (nothing to ask a server for).
inline vitrane::app::Document::Collaborators quietDocumentCollaborators()
{
    vitrane::app::Document::Collaborators collaborators;
    collaborators.loadPricing = [](vitrane::app::LifecycleContext&, const std::shared_ptr<vitrane::core::Package>&,
                                    vitrane::app::Document::PricingCompletion) {};
    return collaborators;
}

} // namespace shelltests
