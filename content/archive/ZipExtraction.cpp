#include "content/archive/ZipExtraction.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unzip.h>

#include "content/archive/ArchiveError.h"
#include "content/archive/Zip64Entries.h"
#include "foundation/core/Result.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/support/FileDescriptor.h"

namespace vitrane::core {

namespace {

namespace fs = std::filesystem;
using foundation::AnyError;
using Failure = std::optional<AnyError>;

struct ArchiveCloser {
    void operator()(void* archive) const { unzClose(archive); }
};
using Archive = std::unique_ptr<void, ArchiveCloser>;

// A name longer than this is no file name any folder can hold.
constexpr std::size_t maximumNameBytes = 4096;
constexpr std::size_t chunkBytes = 64 * 1024;
// The "made by" system whose attributes carry a Unix mode in their upper half.
constexpr unsigned unixHost = 3;

// Reads an archive held in memory through minizip's file functions: the "file" is a cursor over
// the bytes, which the caller keeps alive while the archive is open.
struct MemoryArchive {
    std::string_view bytes;
    std::uint64_t position = 0;

    static voidpf open(voidpf opaque, const void* /*name*/, int mode)
    {
        if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
            return nullptr;
        auto* archive = static_cast<MemoryArchive*>(opaque);
        archive->position = 0;
        return archive;
    }
    static uLong read(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size)
    {
        auto* archive = static_cast<MemoryArchive*>(stream);
        const auto left = archive->bytes.size() - std::min<std::uint64_t>(archive->position, archive->bytes.size());
        const auto count = static_cast<uLong>(std::min<std::uint64_t>(size, left));
        if (count > 0)
            std::memcpy(buffer, archive->bytes.data() + archive->position, count);
        archive->position += count;
        return count;
    }
    static uLong write(voidpf, voidpf, const void*, uLong) { return 0; }
    static ZPOS64_T tell(voidpf /*opaque*/, voidpf stream) { return static_cast<MemoryArchive*>(stream)->position; }
    static long seek(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin)
    {
        auto* archive = static_cast<MemoryArchive*>(stream);
        std::uint64_t base = 0;
        switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            base = 0;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = archive->position;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = archive->bytes.size();
            break;
        default:
            return -1;
        }
        const auto target = base + offset;
        if (target > archive->bytes.size())
            return -1;
        archive->position = target;
        return 0;
    }
    static int close(voidpf, voidpf) { return 0; }
    static int error(voidpf, voidpf) { return 0; }

    zlib_filefunc64_def functions()
    {
        return zlib_filefunc64_def{&open, &read, &write, &tell, &seek, &close, &error, this};
    }
    // Reads at an offset without moving the cursor minizip reads by.
    ArchiveReadAt readAt() const
    {
        return [bytes = bytes](std::uint64_t offset, unsigned char* buffer, std::size_t count) {
            if (offset > bytes.size() || count > bytes.size() - offset)
                return false;
            if (count > 0)
                std::memcpy(buffer, bytes.data() + offset, count);
            return true;
        };
    }
};

struct Entry {
    std::string name;
    fs::path relative;
    bool isFolder = false;
    std::uint64_t size = 0;
    unz64_file_pos position{};
    // Set for an entry minizip misreads (its record's zip64 field): read without minizip.
    std::optional<Zip64Entry> zip64;
};

ArchiveError refusal(ArchiveError::Kind kind, std::string entry = {})
{
    return ArchiveError{kind, std::move(entry)};
}

// The entry's place below the destination, or none when the name would leave it.
std::optional<fs::path> relativePlace(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return std::nullopt;
    fs::path place;
    std::size_t start = 0;
    while (start < name.size()) {
        const auto end = std::min(name.find('/', start), name.size());
        const auto segment = name.substr(start, end - start);
        if (segment == "..")
            return std::nullopt;
        if (!segment.empty() && segment != ".")
            place /= fs::path(std::string(segment));
        start = end + 1;
    }
    if (place.empty())
        return std::nullopt;
    return place;
}

bool isLinkEntry(const unz_file_info64& information)
{
    if ((information.version >> 8) != unixHost)
        return false;
    const auto mode = static_cast<mode_t>(information.external_fa >> 16);
    return S_ISLNK(mode);
}

// Every entry, checked, before anything is written.
foundation::Result<std::vector<Entry>, AnyError> listEntries(
    void* archive, const ArchiveReadAt& readAt, const ArchiveLimits& limits)
{
    using Outcome = foundation::Result<std::vector<Entry>, AnyError>;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK)
        return Outcome::failure(refusal(ArchiveError::Kind::notAnArchive));
    if (global.number_entry > limits.maximumEntries)
        return Outcome::failure(refusal(ArchiveError::Kind::tooLarge));
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    std::array<char, maximumNameBytes + 1> name{};
    // An extra field is at most 64 KiB.
    std::vector<unsigned char> extra(0xFFFF);
    for (int step = unzGoToFirstFile(archive); step != UNZ_END_OF_LIST_OF_FILE; step = unzGoToNextFile(archive)) {
        if (step != UNZ_OK)
            return Outcome::failure(refusal(ArchiveError::Kind::damaged));
        unz_file_info64 information{};
        if (unzGetCurrentFileInfo64(
                archive, &information, name.data(), name.size(), extra.data(), extra.size(), nullptr, 0)
            != UNZ_OK)
            return Outcome::failure(refusal(ArchiveError::Kind::damaged));
        if (information.size_filename > maximumNameBytes)
            return Outcome::failure(refusal(ArchiveError::Kind::unsafeEntry));
        Entry entry;
        entry.name.assign(name.data(), information.size_filename);
        if (entry.name.find('\0') != std::string::npos || isLinkEntry(information))
            return Outcome::failure(refusal(ArchiveError::Kind::unsafeEntry, entry.name));
        auto place = relativePlace(entry.name);
        if (!place)
            return Outcome::failure(refusal(ArchiveError::Kind::unsafeEntry, entry.name));
        if (entries.size() + 1 > limits.maximumEntries)
            return Outcome::failure(refusal(ArchiveError::Kind::tooLarge, entry.name));
        if (information.flag & 1)
            return Outcome::failure(refusal(ArchiveError::Kind::damaged, entry.name));
        if (unzGetFilePos64(archive, &entry.position) != UNZ_OK)
            return Outcome::failure(refusal(ArchiveError::Kind::damaged, entry.name));
        const auto placement = placeZip64Entry(readAt,
            {entry.position.pos_in_zip_directory, entry.name,
                std::span(extra.data(), std::min<std::size_t>(information.size_file_extra, extra.size())),
                information.uncompressed_size, information.compressed_size, static_cast<std::uint32_t>(information.crc),
                static_cast<int>(information.compression_method)});
        if (placement.damaged)
            return Outcome::failure(refusal(ArchiveError::Kind::damaged, entry.name));
        entry.zip64 = placement.entry;
        entry.size = entry.zip64 ? entry.zip64->uncompressedSize : information.uncompressed_size;
        if (entry.size > limits.maximumTotalBytes - total)
            return Outcome::failure(refusal(ArchiveError::Kind::tooLarge, entry.name));
        total += entry.size;
        entry.relative = std::move(*place);
        entry.isFolder = entry.name.back() == '/';
        entries.push_back(std::move(entry));
    }
    return Outcome::success(std::move(entries));
}

// What an extraction wrote, when the caller asked for it.
struct Written {
    ExtractedItems& items;
    std::set<fs::path> knownFolders;

    void folder(const fs::path& path)
    {
        if (knownFolders.insert(path).second)
            items.folders.push_back(path);
    }
    void file(const fs::path& path)
    {
        folder(path.parent_path());
        items.files.push_back(path);
    }
};

// Makes the folders of the relative path below the root one level at a time; a level that is a
// link, or a file, refuses the entry.
Failure makeFolders(const fs::path& root, const fs::path& relative, const std::string& name, Written* written)
{
    auto folder = root;
    for (const auto& level : relative) {
        // A folder made here is an entry of its parent.
        if (written)
            written->folder(folder);
        folder /= level;
        std::error_code error;
        const auto status = fs::symlink_status(folder, error);
        if (error && error != std::errc::no_such_file_or_directory)
            return AnyError(error);
        if (fs::is_symlink(status))
            return AnyError(refusal(ArchiveError::Kind::unsafeEntry, name));
        if (fs::exists(status)) {
            if (!fs::is_directory(status))
                return AnyError(refusal(ArchiveError::Kind::writeFailed, name));
            continue;
        }
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return AnyError(std::error_code(errno, std::generic_category()));
    }
    return std::nullopt;
}

// Removes the half-written file unless it was renamed into place.
class PartialFile {
public:
    explicit PartialFile(fs::path folder)
        : path_((folder / ".unpacking-XXXXXX").string())
    {
        descriptor_ = ::mkstemp(path_.data());
        created_ = descriptor_ >= 0;
    }
    ~PartialFile()
    {
        closeFile();
        if (created_ && !kept_)
            ::unlink(path_.c_str());
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    bool isOpen() const { return descriptor_ >= 0; }
    bool write(const char* bytes, std::size_t count)
    {
        while (count > 0) {
            const auto written = ::write(descriptor_, bytes, count);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            bytes += written;
            count -= static_cast<std::size_t>(written);
        }
        return true;
    }
    // Starts writing the file's bytes to the disk without waiting, so that a later flush finds
    // them on their way. Only a hint: a failure here shows in the flush.
    void startWriteBack() { (void)::sync_file_range(descriptor_, 0, 0, SYNC_FILE_RANGE_WRITE); }
    Failure keepAs(const fs::path& target)
    {
        // The user's alone, as everything under the program's folders.
        if (::fchmod(descriptor_, 0600) != 0 || !closeFile())
            return AnyError(std::error_code(errno, std::generic_category()));
        if (::rename(path_.c_str(), target.c_str()) != 0)
            return AnyError(std::error_code(errno, std::generic_category()));
        kept_ = true;
        return std::nullopt;
    }

private:
    bool closeFile()
    {
        if (descriptor_ < 0)
            return true;
        const auto closed = ::close(descriptor_) == 0;
        descriptor_ = -1;
        return closed;
    }

    std::string path_;
    int descriptor_ = -1;
    bool created_ = false;
    bool kept_ = false;
};

// Puts the complete file in its place.
Failure keepFile(PartialFile& file, const fs::path& target, Written* tracker)
{
    if (tracker)
        file.startWriteBack();
    if (auto failure = file.keepAs(target))
        return failure;
    if (tracker)
        tracker->file(target);
    return std::nullopt;
}

// Writes an entry minizip misreads from the archive's bytes.
Failure unpackZip64Entry(const ArchiveReadAt& readAt, const Entry& entry, PartialFile& file, std::vector<char>& chunk)
{
    std::optional<std::error_code> writeError;
    const auto read = readZip64Entry(readAt, *entry.zip64, chunk, [&](std::string_view piece) {
        if (file.write(piece.data(), piece.size()))
            return true;
        writeError = std::error_code(errno, std::generic_category());
        return false;
    });
    if (!read)
        return std::nullopt;
    if (*read == Zip64ReadFailure::stopped && writeError)
        return AnyError(*writeError);
    // More bytes than announced as well: the limits were checked against the announcement.
    return AnyError(refusal(ArchiveError::Kind::damaged, entry.name));
}

Failure extractFile(void* archive, const ArchiveReadAt& readAt, const Entry& entry, const fs::path& target,
    std::vector<char>& chunk, Written* tracker)
{
    if (entry.zip64) {
        PartialFile file(target.parent_path());
        if (!file.isOpen())
            return AnyError(std::error_code(errno, std::generic_category()));
        if (auto failure = unpackZip64Entry(readAt, entry, file, chunk))
            return failure;
        return keepFile(file, target, tracker);
    }
    if (unzGoToFilePos64(archive, &entry.position) != UNZ_OK || unzOpenCurrentFile(archive) != UNZ_OK)
        return AnyError(refusal(ArchiveError::Kind::damaged, entry.name));
    PartialFile file(target.parent_path());
    if (!file.isOpen()) {
        const std::error_code error(errno, std::generic_category());
        unzCloseCurrentFile(archive);
        return AnyError(error);
    }
    std::uint64_t written = 0;
    for (;;) {
        const auto read = unzReadCurrentFile(archive, chunk.data(), static_cast<unsigned>(chunk.size()));
        if (read == 0)
            break;
        // More bytes than announced: the limits were checked against the announcement.
        if (read < 0 || written + static_cast<std::uint64_t>(read) > entry.size) {
            unzCloseCurrentFile(archive);
            return AnyError(refusal(ArchiveError::Kind::damaged, entry.name));
        }
        if (!file.write(chunk.data(), static_cast<std::size_t>(read))) {
            const std::error_code error(errno, std::generic_category());
            unzCloseCurrentFile(archive);
            return AnyError(error);
        }
        written += static_cast<std::uint64_t>(read);
    }
    if (unzCloseCurrentFile(archive) != UNZ_OK || written != entry.size)
        return AnyError(refusal(ArchiveError::Kind::damaged, entry.name));
    return keepFile(file, target, tracker);
}

Failure extractOpenArchive(void* opened, const ArchiveReadAt& readAt, const fs::path& destination,
    const ArchiveLimits& limits, Written* written)
{
    const Archive archive(opened);
    if (!archive)
        return AnyError(refusal(ArchiveError::Kind::notAnArchive));
    auto entries = listEntries(archive.get(), readAt, limits);
    if (entries.isFailure())
        return entries.error();
    std::error_code error;
    const auto root = fs::canonical(destination, error);
    if (error)
        return AnyError(error);
    // One buffer for every entry of the archive.
    std::vector<char> chunk(chunkBytes);
    for (const auto& entry : entries.value()) {
        const auto folders = entry.isFolder ? entry.relative : entry.relative.parent_path();
        if (auto failure = makeFolders(root, folders, entry.name, written))
            return failure;
        if (entry.isFolder)
            continue;
        if (auto failure = extractFile(archive.get(), readAt, entry, root / entry.relative, chunk, written))
            return failure;
    }
    return std::nullopt;
}

} // namespace

std::optional<AnyError> extractZipArchive(
    const fs::path& archivePath, const fs::path& destination, const ArchiveLimits& limits)
{
    void* opened = unzOpen64(archivePath.c_str());
    // The archive's bytes for the entries minizip misreads.
    const auto bytes = platform::FileDescriptor::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (!bytes) {
        const Archive closing(opened);
        return AnyError(refusal(ArchiveError::Kind::notAnArchive));
    }
    const ArchiveReadAt readAt = [&bytes](std::uint64_t offset, unsigned char* buffer, std::size_t count) {
        std::size_t read = 0;
        return bytes.readAt(offset, buffer, count, read) == 0 && read == count;
    };
    return extractOpenArchive(opened, readAt, destination, limits, nullptr);
}

std::optional<AnyError> extractZipArchive(
    std::string_view archiveBytes, const fs::path& destination, const ArchiveLimits& limits)
{
    MemoryArchive memory{archiveBytes};
    auto functions = memory.functions();
    return extractOpenArchive(unzOpen2_64("memory", &functions), memory.readAt(), destination, limits, nullptr);
}

void ExtractedItems::append(const ExtractedItems& other)
{
    files.insert(files.end(), other.files.begin(), other.files.end());
    std::set<fs::path> known(folders.begin(), folders.end());
    for (const auto& folder : other.folders)
        if (known.insert(folder).second)
            folders.push_back(folder);
}

std::optional<AnyError> extractZipArchive(
    std::string_view archiveBytes, const fs::path& destination, const ArchiveLimits& limits, ExtractedItems& written)
{
    MemoryArchive memory{archiveBytes};
    auto functions = memory.functions();
    Written tracker{written, {written.folders.begin(), written.folders.end()}};
    return extractOpenArchive(unzOpen2_64("memory", &functions), memory.readAt(), destination, limits, &tracker);
}

std::optional<AnyError> flushToDisk(const ExtractedItems& items)
{
    // Files first: a folder's entry is only worth keeping once the file it names holds its bytes.
    // The waits overlap, so the file system can gather them into few commits.
    std::mutex mutex;
    Failure first;
    const auto flush = [&](const std::vector<fs::path>& paths, int flags, auto synchronise) {
        platform::DispatchQueue::concurrentPerform(paths.size(), [&](std::size_t index) {
            const auto descriptor = platform::FileDescriptor::open(paths[index].c_str(), flags | O_CLOEXEC);
            if (descriptor && synchronise(descriptor.get()) == 0)
                return;
            const std::error_code error(errno, std::generic_category());
            const std::scoped_lock lock(mutex);
            if (!first)
                first = AnyError(error);
        });
    };
    flush(items.files, O_RDONLY | O_NOFOLLOW, [](int descriptor) { return ::fdatasync(descriptor); });
    if (first)
        return first;
    flush(items.folders, O_RDONLY | O_DIRECTORY, [](int descriptor) { return ::fsync(descriptor); });
    return first;
}

} // namespace vitrane::core
