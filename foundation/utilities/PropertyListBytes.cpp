#include "foundation/utilities/PropertyListBytes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace foundation {

namespace {

constexpr std::size_t headerBytes = 8;
constexpr std::size_t trailerBytes = 32;
constexpr std::uint8_t asciiString = 0x50;
constexpr std::uint8_t utf16String = 0x60;

std::uint64_t bigEndian(std::span<const std::uint8_t> bytes)
{
    std::uint64_t value = 0;
    for (const auto byte : bytes)
        value = (value << 8) | byte;
    return value;
}

// The bytes of one string object's text: [start, end).
struct Text {
    std::size_t start = 0;
    std::size_t end = 0;
};

// Where the string object at the offset keeps its text, within the objects' bytes; false when it
// does not fit. Objects of other kinds give no text.
bool textOf(std::span<const std::uint8_t> objects, std::size_t offset, std::vector<Text>& ascii,
    std::array<std::vector<Text>, 2>& utf16)
{
    const auto marker = objects[offset];
    const auto kind = static_cast<std::uint8_t>(marker & 0xF0);
    if (kind != asciiString && kind != utf16String)
        return true;
    std::uint64_t count = marker & 0x0F;
    std::size_t at = offset + 1;
    if (count == 0x0F) {
        // A longer text gives its count as an integer object of 1, 2, 4 or 8 bytes.
        if (at >= objects.size() || (objects[at] & 0xF0) != 0x10 || (objects[at] & 0x0F) > 3)
            return false;
        const std::size_t width = std::size_t{1} << (objects[at] & 0x0F);
        if (objects.size() - at - 1 < width)
            return false;
        count = bigEndian(objects.subspan(at + 1, width));
        at += 1 + width;
    }
    const std::uint64_t unitBytes = kind == utf16String ? 2 : 1;
    if (count > (objects.size() - at) / unitBytes)
        return false;
    const Text text{at, at + static_cast<std::size_t>(count * unitBytes)};
    if (kind == asciiString)
        ascii.push_back(text);
    else
        utf16[at % 2].push_back(text);
    return true;
}

// Whether a zero unit of `unitBytes` bytes lies in one of the texts, each unit looked at once
// however the texts overlap (a hostile table may point many objects into one long text). The
// texts' starts share their parity, so every unit lies on one grid.
bool holdsZeroUnit(std::span<const std::uint8_t> objects, std::vector<Text>& texts, std::size_t unitBytes)
{
    std::sort(texts.begin(), texts.end(), [](const Text& a, const Text& b) { return a.start < b.start; });
    std::size_t lookedAt = 0;
    for (const auto& text : texts) {
        for (auto at = std::max(text.start, lookedAt); at + unitBytes <= text.end; at += unitBytes) {
            if (objects[at] == 0 && objects[at + unitBytes - 1] == 0)
                return true;
        }
        lookedAt = std::max(lookedAt, text.end);
    }
    return false;
}

} // namespace

bool binaryPropertyListHoldsNul(std::span<const std::uint8_t> bytes)
{
    constexpr std::string_view magic = "bplist";
    if (bytes.size() < magic.size() || !std::equal(magic.begin(), magic.end(), bytes.begin()))
        return false;
    if (bytes.size() < headerBytes + trailerBytes)
        return true;
    const auto trailer = bytes.last(trailerBytes);
    const std::size_t offsetBytes = trailer[6];
    const auto objectCount = bigEndian(trailer.subspan(8, 8));
    const auto tableStart = bigEndian(trailer.subspan(24, 8));
    const auto tableEnd = bytes.size() - trailerBytes;
    if (offsetBytes < 1 || offsetBytes > 8 || tableStart < headerBytes || tableStart > tableEnd
        || objectCount > (tableEnd - tableStart) / offsetBytes)
        return true;
    // Objects lie between the header and the offset table.
    const auto objects = bytes.first(static_cast<std::size_t>(tableStart));
    std::vector<Text> ascii;
    std::array<std::vector<Text>, 2> utf16;
    for (std::uint64_t index = 0; index < objectCount; ++index) {
        const auto entry = bytes.subspan(static_cast<std::size_t>(tableStart + index * offsetBytes), offsetBytes);
        const auto offset = bigEndian(entry);
        if (offset < headerBytes || offset >= objects.size()
            || !textOf(objects, static_cast<std::size_t>(offset), ascii, utf16))
            return true;
    }
    return holdsZeroUnit(objects, ascii, 1) || holdsZeroUnit(objects, utf16[0], 2)
        || holdsZeroUnit(objects, utf16[1], 2);
}

std::string withoutDocumentType(std::string xml)
{
    const auto start = xml.find("<!DOCTYPE");
    const auto root = xml.find("<plist");
    if (start == std::string::npos || (root != std::string::npos && root < start))
        return xml;
    auto end = xml.find('>', start);
    if (end == std::string::npos)
        return xml;
    ++end;
    if (end < xml.size() && xml[end] == '\n')
        ++end;
    xml.erase(start, end - start);
    return xml;
}

} // namespace foundation
