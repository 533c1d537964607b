#include "content/assets/PictureCheck.h"

#include <array>
#include <cstring>

#include "platform/ui/layout/DecodedImage.h"

namespace vitrane::core {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8)
        | std::uint32_t{bytes[3]};
}

// The CRC-32 PNG chunks carry (ISO 3309), over the chunk's type and data.
std::uint32_t chunkCRC(const std::uint8_t* bytes, std::size_t size)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool isChunkType(const std::uint8_t* type)
{
    for (int i = 0; i < 4; ++i)
        if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
            return false;
    return true;
}

// The bit depths the colour type allows.
bool validDepth(std::uint8_t colourType, std::uint8_t depth)
{
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

} // namespace

bool isWholePNG(const std::uint8_t* data, std::size_t size)
{
    static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data || size < sizeof signature || std::memcmp(data, signature, sizeof signature) != 0)
        return false;
    std::size_t offset = sizeof signature;
    bool first = true;
    bool sawData = false;
    while (size - offset >= 12) {
        const std::uint8_t* chunk = data + offset;
        const std::uint32_t length = bigEndian32(chunk);
        // A length past 2^31 - 1 is not allowed; anything that does not fit is a truncated file.
        if (length > 0x7FFFFFFFu || length > size - offset - 12)
            return false;
        const std::uint8_t* type = chunk + 4;
        if (!isChunkType(type) || chunkCRC(type, 4 + std::size_t{length}) != bigEndian32(type + 4 + length))
            return false;
        const bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
        if (first != isHeader)
            return false;
        if (isHeader) {
            const std::uint8_t* fields = type + 4;
            if (length != 13)
                return false;
            const auto width = bigEndian32(fields);
            const auto height = bigEndian32(fields + 4);
            if (!platform::ui::PictureLimits::allows(width, height) || !validDepth(fields[9], fields[8])
                || fields[10] != 0 || fields[11] != 0 || fields[12] > 1)
                return false;
        }
        first = false;
        offset += 12 + std::size_t{length};
        if (std::memcmp(type, "IDAT", 4) == 0)
            sawData = true;
        if (std::memcmp(type, "IEND", 4) == 0)
            return length == 0 && offset == size && sawData;
    }
    return false;
}

} // namespace vitrane::core
