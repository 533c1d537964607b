#include "foundation/crypto/HexText.h"

#include <array>
#include <cstring>

namespace foundation {

namespace {

constexpr std::uint8_t notADigit = 0xFF;

constexpr std::array<std::uint8_t, 256> digitValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(notADigit);
    for (int c = 0; c < 10; ++c)
        values['0' + c] = static_cast<std::uint8_t>(c);
    for (int c = 0; c < 6; ++c) {
        values['A' + c] = static_cast<std::uint8_t>(10 + c);
        values['a' + c] = static_cast<std::uint8_t>(10 + c);
    }
    return values;
}();

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highBits = 0x8080808080808080ULL;

// The high bit of each byte of `x` (all bytes below 0x80) that lies in [low, high].
constexpr std::uint64_t inRange(std::uint64_t x, std::uint8_t low, std::uint8_t high)
{
    const std::uint64_t atLeastLow = x + ones * (0x80U - low);
    const std::uint64_t aboveHigh = x + ones * (0x7FU - high);
    return atLeastLow & ~aboveHigh & highBits;
}

// Eight digits (little-endian in a word) to four bytes; false when one is not a digit. Content
// files are tens of megabytes of digits, so they are read a word at a time.
inline bool decodeEight(std::uint64_t x, std::uint8_t* out)
{
    if (x & highBits)
        return false;
    const std::uint64_t letters = inRange(x, 'A', 'F') | inRange(x, 'a', 'f');
    if ((inRange(x, '0', '9') | letters) != highBits)
        return false;
    const std::uint64_t nibbles = (x & (ones * 0x0F)) + (letters >> 7) * 9;
    // The first digit of a pair is the high half of its byte.
    std::uint64_t pairs = ((nibbles << 4) | (nibbles >> 8)) & 0x00FF00FF00FF00FFULL;
    pairs = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFULL;
    pairs = (pairs | (pairs >> 16)) & 0x00000000FFFFFFFFULL;
    const auto word = static_cast<std::uint32_t>(pairs);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
        static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
    std::memcpy(out, bytes, 4);
    return true;
}

inline std::uint64_t loadLittleEndian(const char* at)
{
    std::uint8_t bytes[8];
    std::memcpy(bytes, at, 8);
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = (word << 8) | bytes[i];
    return word;
}

constexpr char upperDigits[] = "0123456789ABCDEF";

} // namespace

bool decodeHexDigits(std::string_view text, std::uint8_t* out)
{
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8, out += 4) {
        if (!decodeEight(loadLittleEndian(text.data() + at), out))
            return false;
    }
    for (; at + 2 <= text.size(); at += 2) {
        const auto high = digitValues[static_cast<unsigned char>(text[at])];
        const auto low = digitValues[static_cast<unsigned char>(text[at + 1])];
        if (high == notADigit || low == notADigit)
            return false;
        *out++ = static_cast<std::uint8_t>(high << 4 | low);
    }
    if (at < text.size()) {
        const auto last = digitValues[static_cast<unsigned char>(text[at])];
        if (last == notADigit)
            return false;
        *out = last;
    }
    return true;
}

std::vector<std::uint8_t> hexBytes(std::string_view text)
{
    if (text.starts_with("0x"))
        text.remove_prefix(2);
    std::vector<std::uint8_t> bytes((text.size() + 1) / 2);
    if (!decodeHexDigits(text, bytes.data()))
        return {};
    return bytes;
}

foundation::Data hexData(std::string_view text)
{
    return hexBytes(text);
}

std::vector<std::string> hexByteStrings(std::span<const std::uint8_t> bytes)
{
    std::vector<std::string> texts;
    texts.reserve(bytes.size());
    for (const auto byte : bytes)
        texts.push_back({upperDigits[byte >> 4], upperDigits[byte & 0x0F]});
    return texts;
}

} // namespace foundation
