#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/assets/PictureCheck.h"
#include "content/assets/tests/AssetTestSupport.h"

using vitrane::core::isWholePNG;
using vitrane::core::assettest::pictureBytes;

namespace {

std::uint32_t crcOf(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

std::string bigEndian(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
        static_cast<char>(value)};
}

// The one-pixel picture with its IHDR chunk replaced by one of the given fields, CRC made right.
std::string withHeader(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType)
{
    auto bytes = pictureBytes();
    const std::string fields = bigEndian(width) + bigEndian(height) + std::string{static_cast<char>(depth)}
        + std::string{static_cast<char>(colourType)} + std::string(3, '\0');
    bytes.replace(16, 13, fields);
    bytes.replace(29, 4, bigEndian(crcOf("IHDR" + fields)));
    return bytes;
}

} // namespace

TEST(PictureCheck, OnlyAWholePNGPasses)
{
    const auto picture = pictureBytes();
    auto flipped = picture;
    flipped[45] = static_cast<char>(flipped[45] ^ 0x01); // a byte of the IDAT data: its CRC no longer holds
    struct Case {
        const char* what;
        std::string bytes;
        bool whole;
    };
    for (const auto& [what, bytes, whole] : std::vector<Case>{
             {"whole", picture, true},
             {"header rebuilt the same", withHeader(1, 1, 8, 6), true},
             {"cut short by a byte", picture.substr(0, picture.size() - 1), false},
             {"without IEND", picture.substr(0, picture.size() - 12), false},
             {"bytes after IEND", picture + "x", false},
             {"data changed", flipped, false},
             {"wider than allowed", withHeader(100000, 1, 8, 6), false},
             {"no pixels", withHeader(0, 1, 8, 6), false},
             {"depth the colour type refuses", withHeader(1, 1, 4, 2), false},
             {"signature only", picture.substr(0, 8), false},
             {"empty", "", false},
             {"a page", "<html>a page</html>", false},
             {"a JPEG start", std::string("\xFF\xD8\xFF\xE0", 4), false},
         }) {
        EXPECT_EQ(isWholePNG(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), whole) << what;
    }
    EXPECT_FALSE(isWholePNG(nullptr, 0));
}
