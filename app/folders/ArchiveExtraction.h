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
};

struct ArchiveExtractionError {
    enum class Kind {
        cannotOpen, // not a readable zip archive
        unsafeEntry, // an absolute name, "..", a link, an encrypted or unnamed entry
        tooLarge, // more entries or bytes than the limits allow, or more bytes than announced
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
