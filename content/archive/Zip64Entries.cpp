#include "content/archive/Zip64Entries.h"

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <vector>

#include <zlib.h>

namespace vitrane::core {

namespace {

constexpr std::uint32_t markedField = 0xFFFFFFFF;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::size_t centralRecordBytes = 46;
constexpr std::size_t localHeaderBytes = 30;
constexpr std::uint16_t zip64FieldID = 0x0001;
constexpr std::size_t inputChunkBytes = 64 * 1024;

std::uint16_t littleEndian16(const unsigned char* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t littleEndian32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(littleEndian16(bytes))
        | (static_cast<std::uint32_t>(littleEndian16(bytes + 2)) << 16);
}

std::uint64_t littleEndian64(const unsigned char* bytes)
{
    return static_cast<std::uint64_t>(littleEndian32(bytes))
        | (static_cast<std::uint64_t>(littleEndian32(bytes + 4)) << 32);
}

// The zip64 field's data among the extra field's blocks; a block running past the extra field
// ends the search, as it ends every reader's.
std::optional<std::span<const unsigned char>> zip64Field(std::span<const unsigned char> extra)
{
    std::size_t at = 0;
    while (extra.size() - at >= 4) {
        const auto id = littleEndian16(extra.data() + at);
        const std::size_t size = littleEndian16(extra.data() + at + 2);
        if (extra.size() - at - 4 < size)
            return std::nullopt;
        if (id == zip64FieldID)
            return extra.subspan(at + 4, size);
        at += 4 + size;
    }
    return std::nullopt;
}

struct InflateStream {
    z_stream stream{};
    bool started = false;

    InflateStream() { started = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
    ~InflateStream()
    {
        if (started)
            inflateEnd(&stream);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
};

std::optional<Zip64ReadFailure> copyStored(const ArchiveReadAt& readAt, std::uint64_t dataStart,
    const Zip64Entry& entry, std::span<char> chunk, const std::function<bool(std::string_view)>& write, uLong& crc)
{
    if (entry.compressedSize != entry.uncompressedSize)
        return Zip64ReadFailure::damaged;
    for (std::uint64_t done = 0; done < entry.uncompressedSize;) {
        const auto count
            = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), entry.uncompressedSize - done));
        if (!readAt(dataStart + done, reinterpret_cast<unsigned char*>(chunk.data()), count))
            return Zip64ReadFailure::damaged;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(chunk.data()), count);
        if (!write(std::string_view(chunk.data(), count)))
            return Zip64ReadFailure::stopped;
        done += count;
    }
    return std::nullopt;
}

std::optional<Zip64ReadFailure> inflateDeflated(const ArchiveReadAt& readAt, std::uint64_t dataStart,
    const Zip64Entry& entry, std::span<char> chunk, const std::function<bool(std::string_view)>& write, uLong& crc)
{
    InflateStream inflater;
    if (!inflater.started)
        return Zip64ReadFailure::damaged;
    auto& stream = inflater.stream;
    std::vector<unsigned char> input(
        static_cast<std::size_t>(std::min<std::uint64_t>(inputChunkBytes, entry.compressedSize)));
    const auto outputBytes = static_cast<uInt>(std::min<std::size_t>(chunk.size(), UINT_MAX));
    std::uint64_t consumed = 0;
    std::uint64_t produced = 0;
    for (int status = Z_OK; status != Z_STREAM_END;) {
        if (stream.avail_in == 0) {
            // The stream must end within the bytes the record gives it.
            if (consumed == entry.compressedSize)
                return Zip64ReadFailure::damaged;
            const auto count
                = static_cast<std::size_t>(std::min<std::uint64_t>(input.size(), entry.compressedSize - consumed));
            if (!readAt(dataStart + consumed, input.data(), count))
                return Zip64ReadFailure::damaged;
            consumed += count;
            stream.next_in = input.data();
            stream.avail_in = static_cast<uInt>(count);
        }
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = outputBytes;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            return Zip64ReadFailure::damaged;
        const std::size_t count = outputBytes - stream.avail_out;
        if (count > entry.uncompressedSize - produced)
            return Zip64ReadFailure::tooLarge;
        produced += count;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(chunk.data()), count);
        if (count > 0 && !write(std::string_view(chunk.data(), count)))
            return Zip64ReadFailure::stopped;
    }
    if (produced != entry.uncompressedSize)
        return Zip64ReadFailure::damaged;
    return std::nullopt;
}

} // namespace

Zip64Placement placeZip64Entry(const ArchiveReadAt& readAt, const MinizipEntry& entry)
{
    const auto field = zip64Field(entry.extra);
    if (!field && entry.uncompressedSize != markedField && entry.compressedSize != markedField)
        return {};
    // minizip gives the sizes but not the local header's offset: the record itself tells which
    // fields it marks.
    std::array<unsigned char, centralRecordBytes> record{};
    if (!readAt(entry.recordOffset, record.data(), record.size()) || littleEndian32(record.data()) != centralSignature
        || littleEndian16(record.data() + 28) != entry.name.size()
        || littleEndian16(record.data() + 30) != entry.extra.size())
        return {.damaged = true};
    std::vector<unsigned char> name(entry.name.size());
    if (name.empty() || !readAt(entry.recordOffset + centralRecordBytes, name.data(), name.size())
        || !std::equal(name.begin(), name.end(), entry.name.begin(), entry.name.end(),
            [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }))
        return {.damaged = true};

    // The zip64 field holds the marked fields alone, in this order.
    std::array<std::uint64_t, 3> values{
        littleEndian32(record.data() + 24), littleEndian32(record.data() + 20), littleEndian32(record.data() + 42)};
    std::size_t at = 0;
    bool marked = false;
    for (auto& value : values) {
        if (value != markedField)
            continue;
        marked = true;
        if (!field || field->size() - at < 8)
            return {.damaged = true};
        value = littleEndian64(field->data() + at);
        at += 8;
    }
    if (!marked)
        return {};
    return {.entry = Zip64Entry{values[0], values[1], values[2], entry.crc, entry.method}};
}

std::optional<Zip64ReadFailure> readZip64Entry(const ArchiveReadAt& readAt, const Zip64Entry& entry,
    std::span<char> chunk, const std::function<bool(std::string_view)>& write)
{
    std::array<unsigned char, localHeaderBytes> header{};
    if (chunk.empty() || !readAt(entry.localHeaderOffset, header.data(), header.size())
        || littleEndian32(header.data()) != localSignature || littleEndian16(header.data() + 8) != entry.method)
        return Zip64ReadFailure::damaged;
    const std::uint64_t headerBytes
        = localHeaderBytes + littleEndian16(header.data() + 26) + littleEndian16(header.data() + 28);
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    if (entry.localHeaderOffset > most - headerBytes
        || entry.compressedSize > most - (entry.localHeaderOffset + headerBytes))
        return Zip64ReadFailure::damaged;
    const auto dataStart = entry.localHeaderOffset + headerBytes;

    uLong crc = crc32(0, nullptr, 0);
    std::optional<Zip64ReadFailure> failure;
    if (entry.method == 0)
        failure = copyStored(readAt, dataStart, entry, chunk, write, crc);
    else if (entry.method == Z_DEFLATED)
        failure = inflateDeflated(readAt, dataStart, entry, chunk, write, crc);
    else
        failure = Zip64ReadFailure::damaged;
    if (!failure && crc != entry.crc)
        failure = Zip64ReadFailure::damaged;
    return failure;
}

} // namespace vitrane::core
