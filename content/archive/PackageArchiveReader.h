#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "content/archive/ZipExtraction.h"
#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/future/Future.h"

namespace vitrane::core {

class ComponentManager;
class EncryptionKey;
class Package;
class PackageManager;
class PageManager;

// Reads unpacked package folders into live packages with their pages and components. A value
// record of the three managers: copies share the managers and so their caches; two readers made
// separately share nothing. Never changes once made.
//
// An unpacked package folder holds the package's files, a folder per page ("<UUID>.qvpg") and a
// folder per component ("<UUID>.qvcmp") side by side, nested components beside the others, and in
// "content_data" the sealed content files: ".txt" files of hexadecimal text spelling a sealed box
// whose plaintext is a zip archive.
struct PackageArchiveReader {
    using Failure = std::optional<foundation::AnyError>;
    using Loaded = foundation::Result<std::shared_ptr<Package>, foundation::AnyError>;

    static constexpr const char* contentDataFolderName = "content_data";

    std::shared_ptr<PackageManager> packageManager;
    std::shared_ptr<PageManager> pageManager;
    std::shared_ptr<ComponentManager> componentManager;

    // Three new managers with empty caches.
    PackageArchiveReader();

    // The reads run on a thread of the global queue (at once when called off the main thread) and
    // answer through futures; the main loop must run meanwhile (see Package::load).
    //
    // Turns an unpacked package folder into a package: its sealed content files are converted,
    // the package is read, the sealed texts of its
    // settings and page trees are opened, every page and component is read and linked. Pages and
    // components are read afresh, not through the managers. The first failure ends it. With the
    // pass-through key nothing is converted or opened.
    foundation::Future<Loaded> importUnpackedPackage(std::filesystem::path url, const EncryptionKey& key) const;
    // Reads a package folder through the managers, so packages, pages and components read twice
    // are one object while held; opens page trees with the process-wide key. Converts no content
    // files and opens no settings texts.
    foundation::Future<Loaded> loadPackage(std::filesystem::path url) const;

    // Reads the package's pages (those of pageIdentifiers when called), opens their trees unless
    // the key passes through, loads their components, then adds them to the package.
    foundation::Future<Failure> loadPages(std::shared_ptr<Package> package, std::filesystem::path packageURL,
        bool throughManagers, const EncryptionKey& key) const;

    // Converts every sealed content file (".txt", in any case) of the folder's "content_data",
    // in listing order; the first failure ends it, the files not yet converted stay. Nothing to do
    // when the folder is missing or the key passes through.
    static Failure convertContentData(
        const std::filesystem::path& packageURL, const EncryptionKey& key, const ArchiveLimits& limits = {});
    // One sealed content file: its hexadecimal text is read into bytes and opened with the key
    // (content that does not verify fails, and only the pass-through key takes the bytes as they
    // are); the archive is unpacked from memory into the destination, the file system flushed,
    // and the ".txt" removed. When unpacking fails the archive is written in its place as ".zip"
    // (under a temporary name, then renamed) and the ".txt" removed; a failed write keeps it.
    static Failure convertContentDataFile(const std::filesystem::path& file, const EncryptionKey& key,
        const std::filesystem::path& destination, const ArchiveLimits& limits = {});
};

} // namespace vitrane::core
