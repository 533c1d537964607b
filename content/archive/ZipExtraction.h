#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/core/AnyError.h"

namespace vitrane::core {

// What one archive may hold; checked against the archive's directory before anything is written,
// and against the bytes as they are unpacked.
struct ArchiveLimits {
    std::size_t maximumEntries = 10'000;
    std::uint64_t maximumTotalBytes = std::uint64_t{1} << 30;
};

// Unpacks a zip archive (no password) into the destination folder, which must exist, replacing
// files of the same names. Every entry is checked first: an absolute name, a ".." segment, a link
// entry, too many entries or bytes refuse the whole archive, and nothing is written. While
// unpacking, a folder on an entry's path that is a link refuses the entry, and each file is
// written beside its place and renamed into it, so an existing link there is replaced, never
// followed. Nothing on success; otherwise an ArchiveError or the file system's error. Files
// written before a failure stay.
std::optional<foundation::AnyError> extractZipArchive(
    const std::filesystem::path& archive, const std::filesystem::path& destination, const ArchiveLimits& limits = {});
// The same for an archive held in memory.
std::optional<foundation::AnyError> extractZipArchive(
    std::string_view archiveBytes, const std::filesystem::path& destination, const ArchiveLimits& limits = {});

// What extractions wrote: the files, and the folders whose entries they changed (each once).
struct ExtractedItems {
    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> folders;

    void append(const ExtractedItems& other);
};
// The same as above; it also starts writing each file to the disk as soon as it is complete and
// adds what it wrote to `written` (also when it fails), for flushToDisk.
std::optional<foundation::AnyError> extractZipArchive(std::string_view archiveBytes,
    const std::filesystem::path& destination, const ArchiveLimits& limits, ExtractedItems& written);
// Returns once the files' bytes and the folders' entries are on the disk (each file's data and
// each folder synchronised, several at a time); the first error otherwise. Only what was written
// waits, not the rest of the file system.
std::optional<foundation::AnyError> flushToDisk(const ExtractedItems& items);

} // namespace vitrane::core
