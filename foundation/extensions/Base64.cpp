#include "foundation/extensions/Base64.h"

#include <algorithm>

namespace foundation {

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int digitValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

template <typename Bytes> bool decodeInto(std::string_view text, Bytes& out)
{
    if (text.size() % 4 != 0)
        return false;
    out.clear();
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int digits[4];
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=' && last && j >= 2) {
                digits[j] = 0;
                ++padding;
                continue;
            }
            if (padding > 0)
                return false;
            digits[j] = digitValue(c);
            if (digits[j] < 0)
                return false;
        }
        const std::uint32_t group = (digits[0] << 18) | (digits[1] << 12) | (digits[2] << 6) | digits[3];
        out.push_back(static_cast<typename Bytes::value_type>((group >> 16) & 0xFF));
        if (padding < 2)
            out.push_back(static_cast<typename Bytes::value_type>((group >> 8) & 0xFF));
        if (padding < 1)
            out.push_back(static_cast<typename Bytes::value_type>(group & 0xFF));
    }
    return true;
}
} // namespace

std::string base64Encoded(std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 3; ++j)
            group = (group << 8) | (j < count ? bytes[i + j] : 0);
        text.push_back(alphabet[(group >> 18) & 63]);
        text.push_back(alphabet[(group >> 12) & 63]);
        text.push_back(count > 1 ? alphabet[(group >> 6) & 63] : '=');
        text.push_back(count > 2 ? alphabet[group & 63] : '=');
    }
    return text;
}

std::string base64Encoded(std::string_view bytes)
{
    return base64Encoded(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> base64Decoded(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    if (!decodeInto(text, bytes))
        return std::nullopt;
    return bytes;
}

bool base64Decode(std::string_view text, std::string& out)
{
    return decodeInto(text, out);
}

} // namespace foundation
