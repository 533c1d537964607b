#include "platform/ui/layout/PictureHeader.h"

#include <cstring>

namespace platform::ui {

namespace {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }

    bool has(std::size_t offset, std::size_t count) const { return offset <= size_ && count <= size_ - offset; }
    bool matches(std::size_t offset, const char* text) const
    {
        std::size_t n = std::strlen(text);
        return has(offset, n) && std::memcmp(data_ + offset, text, n) == 0;
    }
    std::uint32_t byte(std::size_t offset) const { return data_[offset]; }
    std::uint32_t big16(std::size_t o) const { return byte(o) << 8 | byte(o + 1); }
    std::uint32_t big32(std::size_t o) const { return big16(o) << 16 | big16(o + 2); }
    std::uint32_t little16(std::size_t o) const { return byte(o) | byte(o + 1) << 8; }
    std::uint32_t little24(std::size_t o) const { return little16(o) | byte(o + 2) << 16; }
    std::uint32_t little32(std::size_t o) const { return little24(o) | byte(o + 3) << 24; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// Recognised by its signature, but the header is cut short or does not parse.
PictureHeader malformed(PictureFormat format)
{
    PictureHeader header;
    header.format = format;
    return header;
}

PictureHeader announced(PictureFormat format, std::uint32_t width, std::uint32_t height)
{
    return {format, width, height};
}

PictureHeader png(const Reader& r)
{
    // The signature, then IHDR as the first chunk: length, type, width, height.
    if (!r.has(8, 16) || !r.matches(12, "IHDR")) {
        return malformed(PictureFormat::png);
    }
    return announced(PictureFormat::png, r.big32(16), r.big32(20));
}

bool isStartOfFrame(std::uint32_t marker)
{
    // SOF0...SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

PictureHeader jpeg(const Reader& r)
{
    std::size_t at = 2;
    while (r.has(at, 2)) {
        if (r.byte(at) != 0xff) {
            break;
        }
        std::uint32_t marker = r.byte(at + 1);
        if (marker == 0xff) {
            ++at; // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2; // markers without a length
            continue;
        }
        if (marker == 0xd9 || marker == 0xda || !r.has(at + 2, 2)) {
            break; // end of image or start of scan before any frame header
        }
        std::uint32_t length = r.big16(at + 2);
        if (isStartOfFrame(marker)) {
            // Length, precision, height, width.
            if (length < 7 || !r.has(at + 4, 5)) {
                break;
            }
            return announced(PictureFormat::jpeg, r.big16(at + 7), r.big16(at + 5));
        }
        if (length < 2) {
            break;
        }
        at += 2 + length;
    }
    return malformed(PictureFormat::jpeg);
}

PictureHeader gif(const Reader& r)
{
    if (!r.has(6, 4)) {
        return malformed(PictureFormat::gif);
    }
    return announced(PictureFormat::gif, r.little16(6), r.little16(8));
}

PictureHeader webp(const Reader& r)
{
    // RIFF, size, WEBP, then the first chunk: type and size.
    constexpr std::size_t chunk = 12, payload = 20;
    if (r.matches(chunk, "VP8 ") && r.has(payload, 10)) {
        // Frame tag (3 bytes), start code 9d 01 2a, 14-bit width and height.
        if (r.byte(payload + 3) != 0x9d || r.byte(payload + 4) != 0x01 || r.byte(payload + 5) != 0x2a) {
            return malformed(PictureFormat::webp);
        }
        return announced(PictureFormat::webp, r.little16(payload + 6) & 0x3fff, r.little16(payload + 8) & 0x3fff);
    }
    if (r.matches(chunk, "VP8L") && r.has(payload, 5)) {
        // Signature 0x2f, then width - 1 and height - 1 in 14 bits each.
        if (r.byte(payload) != 0x2f) {
            return malformed(PictureFormat::webp);
        }
        std::uint32_t bits = r.little32(payload + 1);
        return announced(PictureFormat::webp, (bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1);
    }
    if (r.matches(chunk, "VP8X") && r.has(payload, 10)) {
        // Flags (4 bytes), then canvas width - 1 and height - 1 in 24 bits each.
        return announced(PictureFormat::webp, r.little24(payload + 4) + 1, r.little24(payload + 7) + 1);
    }
    return malformed(PictureFormat::webp);
}

} // namespace

PictureHeader readPictureHeader(const std::uint8_t* data, std::size_t size)
{
    if (!data) {
        return {};
    }
    Reader r(data, size);
    if (r.matches(0, "\x89PNG\r\n\x1a\n")) {
        return png(r);
    }
    if (r.has(0, 3) && r.byte(0) == 0xff && r.byte(1) == 0xd8 && r.byte(2) == 0xff) {
        return jpeg(r);
    }
    if (r.matches(0, "GIF87a") || r.matches(0, "GIF89a")) {
        return gif(r);
    }
    if (r.matches(0, "RIFF") && r.matches(8, "WEBP")) {
        return webp(r);
    }
    return {};
}

} // namespace platform::ui
