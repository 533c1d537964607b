#include "content/archive/PackageArchiveReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "content/archive/PackageManager.h"
#include "content/components/Component.h"
#include "content/components/ComponentManager.h"
#include "content/files/FileExtension.h"
#include "content/files/FileOperations.h"
#include "content/files/PackageFiles.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "content/pages/PageManager.h"
#include "content/sealing/EncryptionKey.h"
#include "content/sealing/HexText.h"
#include "content/sealing/SealedTexts.h"
#include "foundation/dispatch/Executor.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/support/FileDescriptor.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

namespace {

namespace fs = std::filesystem;
using foundation::AnyError;
using foundation::Future;
using foundation::UUID;
using Failure = PackageArchiveReader::Failure;
using Loaded = PackageArchiveReader::Loaded;
using ComponentRead = foundation::Result<std::shared_ptr<Component>, AnyError>;
using PageRead = foundation::Result<std::shared_ptr<Page>, AnyError>;

// What the page and component loaders of one read share.
struct Loading {
    PackageArchiveReader reader;
    fs::path packageURL;
    bool throughManagers = false;
};

fs::path recordFolder(const fs::path& packageURL, const UUID& identifier, std::string_view extension)
{
    return FileExtension::appending(packageURL / identifier.uuidString(), extension);
}

bool hasTextExtension(const fs::path& file)
{
    auto extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".txt";
}

// Waits for a manager's answer. The loaders run on a thread of their own, never on a manager's
// queue, so the manager is free to answer.
template <typename T> T awaitAnswer(const Future<T>& future)
{
    return *future.wait(platform::DispatchTime::distantFuture());
}

ComponentRead readComponent(const Loading& loading, const UUID& identifier)
{
    const auto folder = recordFolder(loading.packageURL, identifier, FileExtension::qvcmp);
    if (loading.throughManagers)
        return awaitAnswer(loading.reader.componentManager->loadComponent(loading.packageURL, folder));
    return Component::read(loading.packageURL, folder);
}

PageRead readPage(const Loading& loading, const UUID& identifier)
{
    const auto folder = recordFolder(loading.packageURL, identifier, FileExtension::qvpg);
    if (loading.throughManagers)
        return awaitAnswer(loading.reader.pageManager->page(loading.packageURL, folder));
    return Page::read(loading.packageURL, folder);
}

template <typename Holder> bool holdsComponent(const Holder& holder, const UUID& identifier)
{
    const auto& held = [&]() -> const std::vector<std::shared_ptr<Component>>& {
        if constexpr (std::is_same_v<Holder, Page>)
            return holder.components();
        else
            return holder.components;
    }();
    return std::any_of(
        held.begin(), held.end(), [&](const auto& component) { return component->identifier() == identifier; });
}

// Whether the component, through the components already linked below it, leads to the identifier.
// Objects shared through the managers may be linked already from an earlier read.
bool leadsTo(const Component& component, const UUID& identifier)
{
    std::set<const Component*> seen;
    std::vector<const Component*> open{&component};
    while (!open.empty()) {
        const auto* next = open.back();
        open.pop_back();
        if (next->identifier() == identifier)
            return true;
        if (!seen.insert(next).second)
            continue;
        for (const auto& nested : next->components)
            open.push_back(nested.get());
    }
    return false;
}

void logSkippedRepeat(const UUID& identifier)
{
    foundation::logging::Log::warning([&] {
        return "Package import: component " + identifier.uuidString()
            + " lists itself through its nested components; it is not loaded again below itself.";
    });
}

// The components the holder lists when called, each read, added to the holder and loaded below it
// in turn. `path` holds the components from the page down to the holder: a component that lists
// one of them is skipped, or the loading would not end.
template <typename Holder> Failure loadComponentsOf(const Loading& loading, Holder& holder, std::vector<UUID>& path)
{
    const auto identifiers = holder.componentIdentifiers;
    for (const auto& identifier : identifiers) {
        if (std::find(path.begin(), path.end(), identifier) != path.end()) {
            logSkippedRepeat(identifier);
            continue;
        }
        // A record read twice through the managers keeps what it was linked to.
        if (holdsComponent(holder, identifier))
            continue;
        auto read = readComponent(loading, identifier);
        if (read.isFailure())
            return read.error();
        auto component = std::move(read.value());
        if constexpr (std::is_same_v<Holder, Component>) {
            if (leadsTo(*component, holder.identifier())) {
                logSkippedRepeat(identifier);
                continue;
            }
        }
        holder.addComponent(component);
        path.push_back(identifier);
        auto failure = loadComponentsOf(loading, *component, path);
        path.pop_back();
        if (failure)
            return failure;
    }
    return std::nullopt;
}

// The page's tree with its sealed texts opened, stored back as the page's tree and bytes.
void openPageTree(Page& page, const EncryptionKey& key)
{
    auto tree = page.decodedViewData();
    decryptAllTexts(*tree, key);
    page.setDecodedViewData(std::move(tree));
}

// One page read, its tree opened and its components loaded below it.
PageRead loadPage(const Loading& loading, const UUID& identifier, const EncryptionKey& key)
{
    auto read = readPage(loading, identifier);
    if (read.isFailure())
        return read;
    auto& page = read.value();
    if (!key.isPassThrough())
        openPageTree(*page, key);
    std::vector<UUID> path;
    if (auto failure = loadComponentsOf(loading, *page, path))
        return PageRead::failure(std::move(*failure));
    return read;
}

Failure loadPagesOf(const Loading& loading, Package& package, const EncryptionKey& key)
{
    std::vector<UUID> identifiers;
    // A package read twice through the managers keeps the pages it has.
    for (const auto& identifier : package.pageIdentifiers)
        if (!package.page(identifier))
            identifiers.push_back(identifier);
    std::vector<std::optional<PageRead>> reads(identifiers.size());
    if (loading.throughManagers) {
        // Shared objects: a component two pages list is one object, linked by one page at a time.
        for (std::size_t index = 0; index < identifiers.size(); ++index) {
            reads[index] = loadPage(loading, identifiers[index], key);
            if (reads[index]->isFailure())
                break;
        }
    } else {
        // Read afresh, each page and the components below it are objects of its own: the pages
        // load side by side.
        platform::DispatchQueue::concurrentPerform(
            identifiers.size(), [&](std::size_t index) { reads[index] = loadPage(loading, identifiers[index], key); });
    }
    std::vector<std::shared_ptr<Page>> pages;
    for (auto& read : reads) {
        // The first failure in the package's order is the one reported.
        if (read && read->isFailure())
            return read->error();
        if (read)
            pages.push_back(std::move(read->value()));
    }
    package.addPages(pages);
    return std::nullopt;
}

// A content file's box, decoded from its hexadecimal text as the text is read: tens of megabytes
// of text are never held whole, and the box is not cleared first, since every byte of it is
// written before it is read. The same bytes and failures as hexData(readPackageFile(file)): text
// with a character that is no digit gives an empty box.
class ContentBox {
public:
    static foundation::Result<ContentBox, AnyError> read(const fs::path& path)
    {
        using Outcome = foundation::Result<ContentBox, AnyError>;
        const auto failure = [](std::error_code error) { return Outcome::failure(AnyError(error)); };
        const auto file = platform::FileDescriptor::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (!file)
            return failure(std::error_code(errno, std::generic_category()));
        struct stat status { };
        if (::fstat(file.get(), &status) != 0)
            return failure(std::error_code(errno, std::generic_category()));
        if (!S_ISREG(status.st_mode))
            return failure(std::make_error_code(std::errc::invalid_argument));
        if (static_cast<std::uintmax_t>(status.st_size) > maximumPackageFileBytes)
            return failure(std::make_error_code(std::errc::file_too_large));
        ContentBox box;
        box.reserve((static_cast<std::size_t>(status.st_size) + 1) / 2);
        const auto chunk = std::make_unique_for_overwrite<char[]>(chunkBytes);
        std::size_t held = 0;
        std::size_t total = 0;
        bool prefixChecked = false;
        for (;;) {
            const auto count = ::read(file.get(), chunk.get() + held, chunkBytes - held);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                return failure(std::error_code(errno, std::generic_category()));
            }
            const bool end = count == 0;
            held += static_cast<std::size_t>(count);
            total += static_cast<std::size_t>(count);
            // The file may have grown since it was measured.
            if (total > maximumPackageFileBytes)
                return failure(std::make_error_code(std::errc::file_too_large));
            std::size_t start = 0;
            if (!prefixChecked) {
                if (held < 2 && !end)
                    continue;
                prefixChecked = true;
                if (held >= 2 && chunk[0] == '0' && chunk[1] == 'x')
                    start = 2;
            }
            // Digits are paired from the start: an odd one waits for the next read unless the
            // text ends with it.
            const auto digits = end ? held - start : (held - start) & ~std::size_t{1};
            box.reserve(box.size_ + (digits + 1) / 2);
            if (!foundation::decodeHexDigits(std::string_view(chunk.get() + start, digits), box.end()))
                return Outcome::success(ContentBox());
            box.size_ += (digits + 1) / 2;
            if (end)
                break;
            held -= start + digits;
            std::memmove(chunk.get(), chunk.get() + start + digits, held);
        }
        return Outcome::success(std::move(box));
    }

    std::span<std::uint8_t> bytes() { return {bytes_.get(), size_}; }

private:
    static constexpr std::size_t chunkBytes = 256 * 1024;

    std::uint8_t* end() { return bytes_.get() + size_; }
    void reserve(std::size_t capacity)
    {
        if (capacity <= capacity_)
            return;
        auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(std::max(capacity, capacity_ * 2));
        std::copy_n(bytes_.get(), size_, grown.get());
        bytes_ = std::move(grown);
        capacity_ = std::max(capacity, capacity_ * 2);
    }

    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Reads the sealed file's hexadecimal text into bytes, opens them with the key where they lie
// (content that does not verify under a real key is refused, never taken as plain bytes) and
// unpacks the archive from memory, adding what it wrote to `written`. When unpacking fails the
// archive is kept as ".zip" in the sealed file's place (written atomically and flushed; a failed
// write keeps the ".txt"). On success the sealed file stays until what was unpacked from it is on
// the disk.
Failure unpackContentDataFile(const fs::path& file, const EncryptionKey& key, const fs::path& destination,
    const ArchiveLimits& limits, ExtractedItems& written)
{
    auto box = ContentBox::read(file);
    if (box.isFailure())
        return box.error();
    auto archive = key.openInPlace(box.value().bytes());
    if (archive.isFailure())
        return AnyError(archive.error());

    const std::string_view bytes(reinterpret_cast<const char*>(archive.value().data()), archive.value().size());
    if (auto failure = extractZipArchive(bytes, destination, limits, written)) {
        const auto zip = FileExtension::replacing(file, FileExtension::zip);
        if (auto writeFailure = writePackageFile(zip, bytes))
            return writeFailure;
        std::error_code error;
        fs::remove(file, error);
        return failure;
    }
    return std::nullopt;
}

// Sealed files unpacked but not yet removed.
struct Conversion {
    // In listing order, up to the first that failed.
    std::vector<fs::path> unpacked;
    ExtractedItems written;
    Failure failure;
};

// Unpacks the sealed files side by side; the first failure in listing order ends the conversion
// there: the files after it keep their ".txt" (what they unpacked stays, as after any failure).
Conversion unpackFiles(const std::vector<fs::path>& files, const EncryptionKey& key, const fs::path& destination,
    const ArchiveLimits& limits)
{
    std::vector<ExtractedItems> written(files.size());
    std::vector<Failure> failures(files.size());
    platform::DispatchQueue::concurrentPerform(files.size(), [&](std::size_t index) {
        failures[index] = unpackContentDataFile(files[index], key, destination, limits, written[index]);
    });
    Conversion conversion;
    for (std::size_t index = 0; index < files.size(); ++index) {
        conversion.written.append(written[index]);
        if (failures[index]) {
            conversion.failure = std::move(failures[index]);
            break;
        }
        conversion.unpacked.push_back(files[index]);
    }
    return conversion;
}

Conversion unpackContentData(const fs::path& packageURL, const EncryptionKey& key, const ArchiveLimits& limits)
{
    Conversion conversion;
    const auto folder = packageURL / PackageArchiveReader::contentDataFolderName;
    if (key.isPassThrough() || !isReachable(folder))
        return conversion;
    std::error_code error;
    const auto isFolder = fs::is_directory(folder, error);
    if (error) {
        conversion.failure = AnyError(error);
        return conversion;
    }
    if (!isFolder)
        return conversion;
    auto contents = directoryContents(folder, false);
    if (contents.isFailure()) {
        conversion.failure = AnyError(contents.error());
        return conversion;
    }
    std::vector<fs::path> files;
    std::copy_if(contents.value().begin(), contents.value().end(), std::back_inserter(files), hasTextExtension);
    return unpackFiles(files, key, folder, limits);
}

// The sealed files go only once the entries unpacked from them are on the disk, so a crash on the
// way loses nothing. Those unpacked before a failure are converted all the same; the failure is
// the conversion's answer.
Failure finishConversion(Conversion& conversion)
{
    Failure failure = flushToDisk(conversion.written);
    if (!failure) {
        for (const auto& file : conversion.unpacked) {
            std::error_code error;
            fs::remove(file, error);
            if (error) {
                failure = AnyError(error);
                break;
            }
        }
    }
    if (conversion.failure)
        return std::move(conversion.failure);
    return failure;
}

Loaded readImported(const PackageArchiveReader& reader, const fs::path& url, const EncryptionKey& key)
{
    auto loaded = awaitAnswer(Package::load(url));
    if (loaded.isFailure())
        return loaded;
    auto package = loaded.value();
    decryptTexts(*package->settings(), key);
    if (auto failure = loadPagesOf(Loading{reader, url, false}, *package, key))
        return Loaded::failure(std::move(*failure));
    return Loaded::success(std::move(package));
}

// Whether the folder, links resolved, is the content folder or lies inside it.
bool liesIn(const fs::path& folder, const fs::path& contentFolder)
{
    std::error_code folderError;
    std::error_code contentError;
    const auto resolved = fs::weakly_canonical(folder, folderError);
    const auto content = fs::weakly_canonical(contentFolder, contentError);
    if (folderError || contentError)
        return true;
    const auto [ends, _] = std::mismatch(content.begin(), content.end(), resolved.begin(), resolved.end());
    return ends == content.end();
}

// Whether the package, as read, looked into the content folder: its assets or websites folder
// named or linked there. Pages and components are read from folders of their own.
bool readFromContentFolder(const Package& package, const fs::path& url)
{
    const auto content = url / PackageArchiveReader::contentDataFolderName;
    return liesIn(url / package.manifest.assetsDirectoryName(), content)
        || liesIn(url / package.manifest.packageWebsitesName(), content);
}

Loaded importPackage(const PackageArchiveReader& reader, const fs::path& url, const EncryptionKey& key)
{
    // The sealed content is unpacked and flushed to the disk while the package, its pages and its
    // components are read: the two touch different folders. The sealed files are removed once what
    // they held is on the disk, whatever the read gives.
    Failure converted;
    std::jthread converting([&] {
        auto conversion = unpackContentData(url, key, {});
        converted = finishConversion(conversion);
    });
    auto loaded = readImported(reader, url, key);
    converting.join();
    if (converted)
        return Loaded::failure(std::move(*converted));
    // A package that keeps its assets or websites in the content folder reads them again, now
    // that everything is unpacked.
    if (loaded.isSuccess() && !key.isPassThrough() && readFromContentFolder(*loaded.value(), url))
        return readImported(reader, url, key);
    return loaded;
}

Loaded loadThroughManagers(const PackageArchiveReader& reader, const fs::path& url)
{
    auto loaded = awaitAnswer(reader.packageManager->loadPackage(url));
    if (loaded.isFailure())
        return loaded;
    auto package = loaded.value();
    const EncryptionKey key = EncryptionKey::shared();
    if (auto failure = loadPagesOf(Loading{reader, url, true}, *package, key))
        return Loaded::failure(std::move(*failure));
    return Loaded::success(std::move(package));
}

} // namespace

PackageArchiveReader::PackageArchiveReader()
    : packageManager(PackageManager::make())
    , pageManager(PageManager::make())
    , componentManager(ComponentManager::make())
{
}

// The steps run on a thread of the global queue (at once when called off the main thread): they
// read files, wait for the managers and, in Package::load, for the main queue.
Future<Loaded> PackageArchiveReader::importUnpackedPackage(fs::path url, const EncryptionKey& key) const
{
    return Future<Loaded>::run(foundation::Dispatch::background,
        [reader = *this, url = std::move(url), key] { return importPackage(reader, url, key); });
}

Future<Loaded> PackageArchiveReader::loadPackage(fs::path url) const
{
    return Future<Loaded>::run(foundation::Dispatch::background,
        [reader = *this, url = std::move(url)] { return loadThroughManagers(reader, url); });
}

Future<Failure> PackageArchiveReader::loadPages(
    std::shared_ptr<Package> package, fs::path packageURL, bool throughManagers, const EncryptionKey& key) const
{
    return Future<Failure>::run(foundation::Dispatch::background,
        [loading = Loading{*this, std::move(packageURL), throughManagers}, package = std::move(package), key] {
            return loadPagesOf(loading, *package, key);
        });
}

Failure PackageArchiveReader::convertContentData(
    const fs::path& packageURL, const EncryptionKey& key, const ArchiveLimits& limits)
{
    auto conversion = unpackContentData(packageURL, key, limits);
    return finishConversion(conversion);
}

Failure PackageArchiveReader::convertContentDataFile(
    const fs::path& file, const EncryptionKey& key, const fs::path& destination, const ArchiveLimits& limits)
{
    auto conversion = unpackFiles({file}, key, destination, limits);
    return finishConversion(conversion);
}

} // namespace vitrane::core
