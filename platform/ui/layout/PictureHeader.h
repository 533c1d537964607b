#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform::ui {

enum class PictureFormat : std::uint8_t { png, jpeg, gif, webp, other };

// What the first bytes of a picture say about it, read without decoding.
struct PictureHeader {
    PictureFormat format = PictureFormat::other;
    // The size the header announces in pixels; absent when the header is cut
    // short or malformed (and always for other formats).
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
};

// Recognises PNG (IHDR), JPEG (the first SOF segment), GIF (the logical screen)
// and WebP (VP8, VP8L and VP8X) by their signatures and reads the size they announce.
PictureHeader readPictureHeader(const std::uint8_t* data, std::size_t size);

} // namespace platform::ui
