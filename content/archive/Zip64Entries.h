#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace vitrane::core {

// minizip 1.1 as Debian 12 builds it never applies the zip64 extended-information field of an
// entry's central-directory record: it compares the record's 32-bit fields with
// (unsigned long)-1, which is 64 bits wide here. A field the record marks 0xFFFFFFFF (the
// uncompressed size of an entry Info-ZIP writes with -fz or from a stream, any size of 4 GiB or
// more, the offset of a local header beyond 4 GiB) keeps 4294967295: the limits see a size that
// is not the entry's, a stored entry is read past its end, the checksum is never checked and a
// marked offset finds no local header. The local header's zip64 field and a data descriptor do
// not matter: minizip takes sizes from the central directory alone, and so does this. Such an
// entry is placed from its record here and read without minizip.

// Reads exactly `count` bytes at `offset` of the archive; false when they are not all there.
using ArchiveReadAt = std::function<bool(std::uint64_t offset, unsigned char* buffer, std::size_t count)>;

// An entry whose record marks fields for its zip64 field, as the record means it.
struct Zip64Entry {
    std::uint64_t uncompressedSize = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t localHeaderOffset = 0;
    std::uint32_t crc = 0;
    int method = 0;
};

// What minizip read of the current entry: where its record starts (unz64_file_pos's
// pos_in_zip_directory), its name, its extra field and its sizes.
struct MinizipEntry {
    std::uint64_t recordOffset = 0;
    std::string_view name;
    std::span<const unsigned char> extra;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t compressedSize = 0;
    std::uint32_t crc = 0;
    int method = 0;
};

struct Zip64Placement {
    // The record is not where minizip found it (an archive behind other bytes), or it marks a
    // field its zip64 field does not hold.
    bool damaged = false;
    // Set when the record marks a field; minizip reads the entry right otherwise.
    std::optional<Zip64Entry> entry = std::nullopt;
};

// Looks at the entry's record in the archive only when minizip's view may be wrong: a size of
// 0xFFFFFFFF, or a zip64 field in the extra field (which may stand for the offset alone).
Zip64Placement placeZip64Entry(const ArchiveReadAt& readAt, const MinizipEntry& entry);

enum class Zip64ReadFailure {
    damaged, // no local header at the offset, another method, data missing, a wrong checksum
    tooLarge, // the data inflates to more bytes than the record announces
    stopped, // the writer refused a piece
};

// Reads the entry's bytes (stored or deflated) and hands them to `write` in pieces of at most
// `chunk` bytes; `write` returning false stops the read. Nothing when every announced byte
// arrived and the checksum holds.
std::optional<Zip64ReadFailure> readZip64Entry(const ArchiveReadAt& readAt, const Zip64Entry& entry,
    std::span<char> chunk, const std::function<bool(std::string_view)>& write);

} // namespace vitrane::core
