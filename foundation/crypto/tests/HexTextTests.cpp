#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "foundation/crypto/HexText.h"

using namespace foundation;

TEST(HexText, ReadsDigitsOfEitherCaseAfterAnOptionalLowerCasePrefix)
{
    using Bytes = std::vector<std::uint8_t>;
    const std::pair<std::string, Bytes> cases[] = {
        {"ABC", {0xAB, 0x0C}},
        {"0x01ff", {0x01, 0xFF}},
        {"0x", {}},
        {"", {}},
        {"12G4", {}},
        {"0X01", {}},
        {"7", {0x07}},
        {"0x0x", {}},
        {"00112233445566778899aAbBcCdDeEfF",
            {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
        {"0123456789abcdef0", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x00}},
        // A wrong character anywhere, also inside a run of eight read at once, gives nothing.
        {"0123456789abcdeg", {}},
        {"01234567/9abcdef", {}},
        {"0123456:", {}},
        {"@1234567", {}},
        {"`1234567", {}},
        {"G1234567", {}},
        {"g1234567", {}},
        {"0123456789ABCDEF\n", {}},
        {"012345\xC3\xA9", {}},
        {"\xEF\xBC\x91\xEF\xBC\x92", {}}, // full-width digits
        {std::string{'0', '1', '\0', '2'}, {}},
    };
    for (const auto& [text, bytes] : cases) {
        EXPECT_EQ(hexBytes(text), bytes) << text;
        EXPECT_EQ(hexData(text), bytes) << text;
    }
}

TEST(HexText, EveryCharacterIsCheckedInEachPosition)
{
    // Each byte value in each place of an eight-digit run: only the sixteen digits of either
    // case read, each with its value.
    for (int position = 0; position < 8; ++position) {
        for (int value = 0; value < 256; ++value) {
            // A filler of ones, so that no "0x" prefix can form.
            std::string text(16, '1');
            text[position] = static_cast<char>(value);
            const auto bytes = hexBytes(text);
            const char c = static_cast<char>(value);
            const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            ASSERT_EQ(bytes.empty(), !digit) << position << " " << value;
            if (digit) {
                const int nibble = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                const int byte = position % 2 == 0 ? nibble << 4 | 1 : 0x10 | nibble;
                ASSERT_EQ(bytes[position / 2], byte) << position << " " << value;
            }
        }
    }
}

TEST(HexText, WritesTwoUpperCaseDigitsPerByte)
{
    const std::vector<std::uint8_t> bytes = {0x00, 0x0A, 0xFF, 0x5c};
    EXPECT_EQ(hexByteStrings(bytes), (std::vector<std::string>{"00", "0A", "FF", "5C"}));
    EXPECT_EQ(hexString(bytes, LetterCase::upper), "000AFF5C");
    EXPECT_EQ(hexString(bytes), "000aff5c");
    EXPECT_EQ(hexString({}), "");
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(hexBytes(hexString(all, LetterCase::upper)), all);
    EXPECT_EQ(hexBytes(hexString(all)), all);
}

TEST(HexText, DigitsDecodeInPiecesAndInTheirOwnBuffer)
{
    std::vector<std::uint8_t> all(301);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // An odd last digit, as hexBytes reads it.
    const auto text = hexString(all, LetterCase::upper) + "a";
    const auto expected = hexBytes(text);
    ASSERT_EQ(expected.size(), all.size() + 1);
    for (const std::size_t piece : {2U, 8U, 10U, 64U, 602U}) {
        std::vector<std::uint8_t> bytes((text.size() + 1) / 2);
        for (std::size_t at = 0; at < text.size(); at += piece)
            ASSERT_TRUE(decodeHexDigits(std::string_view(text).substr(at, piece), bytes.data() + at / 2)) << piece;
        EXPECT_EQ(bytes, expected) << piece;
    }
    std::string inPlace = text;
    ASSERT_TRUE(decodeHexDigits(inPlace, reinterpret_cast<std::uint8_t*>(inPlace.data())));
    EXPECT_EQ(
        std::vector<std::uint8_t>(inPlace.begin(), inPlace.begin() + static_cast<long>(expected.size())), expected);
    std::uint8_t out[8];
    EXPECT_FALSE(decodeHexDigits("0x12", out));
    EXPECT_FALSE(decodeHexDigits("0123456789abcdeG", out));
    EXPECT_TRUE(decodeHexDigits("", out));
}
