#include "storefinder/core/Hex.h"

#include <optional>

namespace vendrel {
namespace {

std::optional<std::uint8_t> digitValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return static_cast<std::uint8_t>(digit - '0');
    if (digit >= 'A' && digit <= 'F')
        return static_cast<std::uint8_t>(digit - 'A' + 10);
    if (digit >= 'a' && digit <= 'f')
        return static_cast<std::uint8_t>(digit - 'a' + 10);
    return std::nullopt;
}

} // namespace

std::string hexString(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

std::vector<std::uint8_t> hexBytes(std::string_view text)
{
    if (text.starts_with("0x")) {
        text.remove_prefix(2);
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve((text.size() + 1) / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        auto high = digitValue(text[i]);
        if (!high) {
            return {};
        }
        if (i + 1 == text.size()) {
            bytes.push_back(*high);
            break;
        }
        auto low = digitValue(text[i + 1]);
        if (!low) {
            return {};
        }
        bytes.push_back(static_cast<std::uint8_t>(*high << 4 | *low));
    }
    return bytes;
}

std::vector<std::uint8_t> hexData(std::string_view text)
{
    return hexBytes(text);
}

} // namespace vendrel
