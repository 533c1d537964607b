#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vitrane::app {

// What an archive may hold before anything of it is written. The archive's own directory is read
// first; an archive that announces more is refused whole.
struct ArchiveLimits {
    std::size_t maxEntries = 100000;
    std::uint64_t maxEntryBytes = std::uint64_t{4} << 30;
    std::uint64_t maxTotalBytes = std::uint64_t{16} << 30;
    // When set, every entry must lie inside this one top-level folder ("<name>/..."): any other
    // entry, a file of that name included, refuses the archive.
    std::optional<std::string> onlyFolder;
    // Whether the unpacked entries must fit into the destination's file system and still leave
    // it the margin of freeSpaceMargin.
    bool requiresFreeSpace = true;
};

// What an unpacking leaves free on a file system of the given size, so that settings and logs can
// still be written beside it: a twentieth of the file system, at least 1 MiB and at most 64 MiB.
std::uint64_t freeSpaceMargin(std::uint64_t fileSystemBytes);

struct ArchiveExtractionError {
    enum class Kind {
        cannotOpen, // not a readable zip archive
        unsafeEntry, // an absolute name, "..", a link, an encrypted or unnamed entry
        tooLarge, // more entries or bytes than the limits allow, or more bytes than announced
        foreignEntry, // an entry outside the one folder the archive may hold
        noSpace, // the entries, with the margin, need more than the destination has free
        corrupt, // an entry that does not inflate or fails its checksum
        writeFailed, // the destination refused a folder or a file (a link in the way included)
    };
    Kind kind;
    std::string entry; // the entry's name, when one is to blame

    bool operator==(const ArchiveExtractionError&) const = default;
};

// Unzips a local zip archive into the destination folder (made when missing), replacing files
// that exist there. Every entry name is checked before the first byte is written: nothing lands
// outside the destination, and no write follows a link that is already there.
std::optional<ArchiveExtractionError> extractArchive(
    const std::filesystem::path& archive, const std::filesystem::path& destination, const ArchiveLimits& limits = {});

} // namespace vitrane::app
