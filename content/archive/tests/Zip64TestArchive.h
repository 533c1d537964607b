#pragma once

// Zip archives whose central directory uses the zip64 extended-information field, written byte by
// byte for the tests: minizip's writer marks a field of the central directory only for an entry of
// 4 GiB or more, so it never makes these layouts from small entries.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <zlib.h>

namespace zip64tests {

// One file entry. Its local header always carries the zip64 field with both sizes (as every
// zip64 writer's does); its central-directory record marks the chosen fields 0xFFFFFFFF and gives
// them in the zip64 field.
struct Entry {
    std::string name;
    std::string bytes;
    bool deflated = true;
    bool marksUncompressedSize = true;
    bool marksCompressedSize = false;
    bool marksOffset = false;
    // Info-ZIP's time and owner blocks before the zip64 field.
    bool otherBlocksFirst = false;
    // What the record says in place of the truth.
    std::optional<std::uint64_t> announcedSize = std::nullopt;
    std::optional<std::uint32_t> announcedCrc = std::nullopt;
    // The zip64 field of the record cut to this many bytes (0: left out).
    std::optional<std::size_t> zip64FieldBytes = std::nullopt;
};

namespace detail {

inline void put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
inline void put64(std::string& out, std::uint64_t value)
{
    put32(out, static_cast<std::uint32_t>(value));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}

inline std::string rawDeflate(const std::string& bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflate does not start");
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("deflate does not finish");
    return out;
}

} // namespace detail

constexpr std::uint32_t marked = 0xFFFFFFFF;

// The archive: the entries, their central directory, the zip64 end record and its locator, and
// the classic end record.
inline std::string zip64Archive(const std::vector<Entry>& entries)
{
    using namespace detail;
    std::string archive;
    std::string directory;
    for (const auto& entry : entries) {
        const auto data = entry.deflated ? rawDeflate(entry.bytes) : entry.bytes;
        const std::uint16_t method = entry.deflated ? Z_DEFLATED : 0;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()), static_cast<uInt>(entry.bytes.size())));
        const std::uint64_t offset = archive.size();

        put32(archive, 0x04034b50);
        put16(archive, 45);
        put16(archive, 0);
        put16(archive, method);
        put32(archive, 0); // time and date
        put32(archive, crc);
        put32(archive, marked);
        put32(archive, marked);
        put16(archive, static_cast<std::uint32_t>(entry.name.size()));
        put16(archive, 20);
        archive += entry.name;
        put16(archive, 0x0001);
        put16(archive, 16);
        put64(archive, entry.bytes.size());
        put64(archive, data.size());
        archive += data;

        const auto size = entry.announcedSize.value_or(entry.bytes.size());
        std::string extra;
        if (entry.otherBlocksFirst) {
            put16(extra, 0x5455);
            put16(extra, 5);
            extra += '\x03';
            put32(extra, 0);
            put16(extra, 0x7875);
            put16(extra, 11);
            extra += std::string("\x01\x04\0\0\0\0\x04\0\0\0\0", 11);
        }
        std::string field;
        if (entry.marksUncompressedSize)
            put64(field, size);
        if (entry.marksCompressedSize)
            put64(field, data.size());
        if (entry.marksOffset)
            put64(field, offset);
        field.resize(std::min(field.size(), entry.zip64FieldBytes.value_or(field.size())));
        if (!entry.zip64FieldBytes || *entry.zip64FieldBytes > 0) {
            put16(extra, 0x0001);
            put16(extra, static_cast<std::uint32_t>(field.size()));
            extra += field;
        }

        put32(directory, 0x02014b50);
        put16(directory, (3 << 8) | 45); // made on Unix
        put16(directory, 45);
        put16(directory, 0);
        put16(directory, method);
        put32(directory, 0);
        put32(directory, entry.announcedCrc.value_or(crc));
        put32(directory, entry.marksCompressedSize ? marked : static_cast<std::uint32_t>(data.size()));
        put32(directory, entry.marksUncompressedSize ? marked : static_cast<std::uint32_t>(size));
        put16(directory, static_cast<std::uint32_t>(entry.name.size()));
        put16(directory, static_cast<std::uint32_t>(extra.size()));
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, static_cast<std::uint32_t>(S_IFREG | 0644) << 16);
        put32(directory, entry.marksOffset ? marked : static_cast<std::uint32_t>(offset));
        directory += entry.name;
        directory += extra;
    }

    const std::uint64_t directoryOffset = archive.size();
    archive += directory;
    const std::uint64_t endOffset = archive.size();
    put32(archive, 0x06064b50);
    put64(archive, 44);
    put16(archive, 45);
    put16(archive, 45);
    put32(archive, 0);
    put32(archive, 0);
    put64(archive, entries.size());
    put64(archive, entries.size());
    put64(archive, directory.size());
    put64(archive, directoryOffset);
    put32(archive, 0x07064b50);
    put32(archive, 0);
    put64(archive, endOffset);
    put32(archive, 1);
    put32(archive, 0x06054b50);
    put32(archive, 0);
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, static_cast<std::uint32_t>(directoryOffset));
    put16(archive, 0);
    return archive;
}

// Bytes that cross the readers' 64 KiB pieces and compress only in part.
inline std::string sampleBytes(std::size_t count, std::uint32_t seed)
{
    std::string bytes(count, '\0');
    for (std::size_t index = 0; index < count; ++index) {
        seed = seed * 1103515245u + 12345u;
        bytes[index] = static_cast<char>(index % 3 == 0 ? 'a' : (seed >> 16) & 0xFF);
    }
    return bytes;
}

} // namespace zip64tests
