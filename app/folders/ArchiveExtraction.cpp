#include "app/folders/ArchiveExtraction.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <unzip.h>

#include "content/archive/Zip64Entries.h"
#include "platform/support/FileDescriptor.h"
#include "platform/support/FileSystemSpace.h"

namespace vitrane::app {

namespace {

using Kind = ArchiveExtractionError::Kind;

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

struct EntryPlan {
    std::vector<std::string> components; // checked, none empty, "." or ".."
    bool isFolder = false;
    std::uint64_t size = 0;
    // Set for an entry minizip misreads (its record's zip64 field): read without minizip.
    std::optional<core::Zip64Entry> zip64;
};

// Hosts whose archives keep Unix mode bits in the high half of the external attributes: Unix
// itself, and a second host number whose entries carry the same bits.
constexpr unsigned unixHost = 3;
constexpr unsigned unixModeBitsHost = 19;

ArchiveExtractionError failure(Kind kind, std::string entry = {})
{
    return ArchiveExtractionError{kind, std::move(entry)};
}

// Splits an entry name into the components it names below the destination, or nothing when the
// name could reach outside it. Both slashes count as separators: archives made on Windows use
// the backslash.
std::optional<std::vector<std::string>> safeComponents(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return std::nullopt;
    if (name.size() >= 2 && name[1] == ':')
        return std::nullopt; // a drive letter
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        auto component = name.substr(start, end - start);
        if (component == "..")
            return std::nullopt;
        if (!component.empty() && component != ".")
            components.emplace_back(component);
        start = end + 1;
    }
    if (components.empty())
        return std::nullopt;
    return components;
}

// Reads the archive's directory and checks every entry against the limits and the name rules.
std::optional<ArchiveExtractionError> planEntries(
    void* zip, const core::ArchiveReadAt& readAt, const ArchiveLimits& limits, std::vector<EntryPlan>& plans)
{
    std::uint64_t total = 0;
    // An extra field is at most 64 KiB.
    std::vector<unsigned char> extra(0xFFFF);
    int status = unzGoToFirstFile(zip);
    if (status == UNZ_END_OF_LIST_OF_FILE)
        return std::nullopt;
    while (status == UNZ_OK) {
        if (plans.size() >= limits.maxEntries)
            return failure(Kind::tooLarge);
        unz_file_info64 info{};
        char nameBuffer[4096];
        if (unzGetCurrentFileInfo64(zip, &info, nameBuffer, sizeof nameBuffer, extra.data(), extra.size(), nullptr, 0)
            != UNZ_OK)
            return failure(Kind::corrupt);
        if (info.size_filename >= sizeof nameBuffer)
            return failure(Kind::unsafeEntry);
        std::string name(nameBuffer, info.size_filename);
        // A name with a zero byte in it would be cut short by the file system.
        if (name.find('\0') != std::string::npos)
            return failure(Kind::unsafeEntry, name);
        auto components = safeComponents(name);
        if (!components)
            return failure(Kind::unsafeEntry, name);
        if (info.flag & 1u)
            return failure(Kind::unsafeEntry, name); // encrypted, and no password is given
        const auto mode = static_cast<mode_t>(info.external_fa >> 16);
        const auto host = static_cast<unsigned>(info.version >> 8);
        if ((host == unixHost || host == unixModeBitsHost) && S_ISLNK(mode))
            return failure(Kind::unsafeEntry, name);
        EntryPlan plan;
        plan.isFolder = name.back() == '/' || name.back() == '\\';
        // Only the named folder and what lies below it; a file of the folder's name is no folder.
        if (limits.onlyFolder
            && ((*components)[0] != *limits.onlyFolder || (components->size() == 1 && !plan.isFolder)))
            return failure(Kind::foreignEntry, name);
        unz64_file_pos position{};
        if (unzGetFilePos64(zip, &position) != UNZ_OK)
            return failure(Kind::corrupt, name);
        const auto placement = core::placeZip64Entry(readAt,
            {position.pos_in_zip_directory, name,
                std::span(extra.data(), std::min<std::size_t>(info.size_file_extra, extra.size())),
                info.uncompressed_size, info.compressed_size, static_cast<std::uint32_t>(info.crc),
                static_cast<int>(info.compression_method)});
        if (placement.damaged)
            return failure(Kind::corrupt, name);
        plan.zip64 = placement.entry;
        plan.size = plan.zip64 ? plan.zip64->uncompressedSize : info.uncompressed_size;
        plan.components = std::move(*components);
        if (plan.size > limits.maxEntryBytes || plan.size > limits.maxTotalBytes - total)
            return failure(Kind::tooLarge, name);
        total += plan.size;
        plans.push_back(std::move(plan));
        status = unzGoToNextFile(zip);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
        return failure(Kind::corrupt);
    return std::nullopt;
}

// Whether the planned entries fit at the destination and leave the margin: every file takes whole
// blocks, and every entry a block more for its folder record.
std::optional<ArchiveExtractionError> checkFreeSpace(
    const std::filesystem::path& destination, const std::vector<EntryPlan>& plans)
{
    const auto space = platform::fileSystemSpace(destination);
    if (!space)
        return failure(Kind::noSpace);
    constexpr std::uint64_t block = 4096;
    std::uint64_t needed = 0;
    for (const auto& plan : plans) {
        const std::uint64_t blocks = plan.size / block + (plan.size % block ? 1 : 0) + 1;
        needed += blocks * block;
        if (needed > space->available)
            return failure(Kind::noSpace);
    }
    const auto margin = freeSpaceMargin(space->total);
    if (needed > space->available || space->available - needed < margin)
        return failure(Kind::noSpace);
    return std::nullopt;
}

// Opens (making it when missing) one folder below the given one, never through a link.
platform::FileDescriptor openFolder(int parent, const std::string& name)
{
    auto folder
        = platform::FileDescriptor::openAt(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (!folder && errno == ENOENT) {
        if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
        folder
            = platform::FileDescriptor::openAt(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    return folder;
}

// Unpacks the current entry through minizip.
std::optional<ArchiveExtractionError> unzipEntry(
    void* zip, const platform::FileDescriptor& file, const EntryPlan& plan, const std::string& name)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return failure(Kind::corrupt, name);
    std::vector<char> buffer(64 * 1024);
    std::uint64_t written = 0;
    std::optional<ArchiveExtractionError> problem;
    for (;;) {
        const int count = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (count < 0) {
            problem = failure(Kind::corrupt, name);
            break;
        }
        if (count == 0)
            break;
        written += static_cast<std::uint64_t>(count);
        if (written > plan.size) {
            problem = failure(Kind::tooLarge, name);
            break;
        }
        if (file.writeAll(std::string_view(buffer.data(), static_cast<std::size_t>(count))) != 0) {
            problem = failure(Kind::writeFailed, name);
            break;
        }
    }
    const int closed = unzCloseCurrentFile(zip);
    if (!problem && closed != UNZ_OK)
        problem = failure(Kind::corrupt, name);
    return problem;
}

// Unpacks an entry minizip misreads from the archive's bytes.
std::optional<ArchiveExtractionError> unpackZip64Entry(const core::ArchiveReadAt& readAt,
    const platform::FileDescriptor& file, const core::Zip64Entry& entry, const std::string& name)
{
    std::vector<char> buffer(64 * 1024);
    const auto read = core::readZip64Entry(
        readAt, entry, buffer, [&](std::string_view piece) { return file.writeAll(piece) == 0; });
    if (!read)
        return std::nullopt;
    switch (*read) {
    case core::Zip64ReadFailure::tooLarge:
        return failure(Kind::tooLarge, name);
    case core::Zip64ReadFailure::stopped:
        return failure(Kind::writeFailed, name);
    case core::Zip64ReadFailure::damaged:
        break;
    }
    return failure(Kind::corrupt, name);
}

std::optional<ArchiveExtractionError> writeEntry(
    void* zip, const core::ArchiveReadAt& readAt, int root, const EntryPlan& plan, const std::string& name)
{
    const auto folderCount = plan.isFolder ? plan.components.size() : plan.components.size() - 1;
    platform::FileDescriptor folder;
    int current = root;
    for (std::size_t index = 0; index < folderCount; ++index) {
        folder = openFolder(current, plan.components[index]);
        if (!folder)
            return failure(Kind::writeFailed, name);
        current = folder.get();
    }
    if (plan.isFolder)
        return std::nullopt;

    // Replaces what is there: a file or a link is removed first, so the write never follows one.
    const auto& leaf = plan.components.back();
    if (::unlinkat(current, leaf.c_str(), 0) != 0 && errno != ENOENT)
        return failure(Kind::writeFailed, name);
    auto file = platform::FileDescriptor::openAt(
        current, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (!file)
        return failure(Kind::writeFailed, name);

    auto problem = plan.zip64 ? unpackZip64Entry(readAt, file, *plan.zip64, name) : unzipEntry(zip, file, plan, name);
    if (!problem && file.close() != 0)
        problem = failure(Kind::writeFailed, name);
    return problem;
}

} // namespace

std::uint64_t freeSpaceMargin(std::uint64_t fileSystemBytes)
{
    constexpr std::uint64_t least = std::uint64_t{1} << 20;
    constexpr std::uint64_t most = std::uint64_t{64} << 20;
    return std::clamp(fileSystemBytes / 20, least, most);
}

std::optional<ArchiveExtractionError> extractArchive(
    const std::filesystem::path& archive, const std::filesystem::path& destination, const ArchiveLimits& limits)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(archive, error))
        return failure(Kind::cannotOpen);
    ZipHandle zip(unzOpen64(archive.c_str()));
    if (!zip)
        return failure(Kind::cannotOpen);
    // The archive's bytes for the entries minizip misreads.
    const auto bytes = platform::FileDescriptor::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (!bytes)
        return failure(Kind::cannotOpen);
    const core::ArchiveReadAt readAt = [&bytes](std::uint64_t offset, unsigned char* buffer, std::size_t count) {
        std::size_t read = 0;
        return bytes.readAt(offset, buffer, count, read) == 0 && read == count;
    };

    std::vector<EntryPlan> plans;
    if (auto problem = planEntries(zip.get(), readAt, limits, plans))
        return problem;
    if (limits.requiresFreeSpace) {
        if (auto problem = checkFreeSpace(destination, plans))
            return problem;
    }

    std::filesystem::create_directories(destination, error);
    auto root = platform::FileDescriptor::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!root)
        return failure(Kind::writeFailed);

    std::size_t index = 0;
    int status = unzGoToFirstFile(zip.get());
    while (status == UNZ_OK && index < plans.size()) {
        unz_file_info64 info{};
        char nameBuffer[4096];
        if (unzGetCurrentFileInfo64(zip.get(), &info, nameBuffer, sizeof nameBuffer, nullptr, 0, nullptr, 0) != UNZ_OK)
            return failure(Kind::corrupt);
        const std::string name(nameBuffer, std::min<std::size_t>(info.size_filename, sizeof nameBuffer));
        if (auto problem = writeEntry(zip.get(), readAt, root.get(), plans[index], name))
            return problem;
        ++index;
        status = unzGoToNextFile(zip.get());
    }
    if (index != plans.size())
        return failure(Kind::corrupt);
    return std::nullopt;
}

} // namespace vitrane::app
