#include "frameworks/tamselkit/logging/FileName.h"

#include <cctype>

namespace tamselkit::detail {
namespace {

bool isHex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

int hexValue(char c)
{
    return c <= '9' ? c - '0' : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

// Characters a URI reference may hold as they are: unreserved, reserved and "%".
bool isUriCharacter(char c)
{
    if (std::isalnum(static_cast<unsigned char>(c))) {
        return true;
    }
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~': // unreserved
    case ':':
    case '/':
    case '?':
    case '#':
    case '[':
    case ']':
    case '@': // gen-delims
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
        return true;
    default:
        return false;
    }
}

bool isUriReference(std::string_view text)
{
    bool fragment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) {
                return false;
            }
            i += 2;
        } else if (c == '#') {
            if (fragment) {
                return false; // a fragment holds no "#"
            }
            fragment = true;
        } else if (!isUriCharacter(c)) {
            return false;
        }
    }
    return true;
}

std::string percentDecoded(std::string_view text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            result += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace

std::string lastPathComponent(std::string_view uriReference)
{
    if (!isUriReference(uriReference)) {
        return "";
    }
    std::string_view path = uriReference.substr(0, uriReference.find_first_of("?#"));
    // A scheme ("file:") and an authority ("//host") come before the path.
    const auto colon = path.find(':');
    if (colon != std::string_view::npos && colon < path.find('/') && colon > 0
        && std::isalpha(static_cast<unsigned char>(path[0]))) {
        path.remove_prefix(colon + 1);
    }
    if (path.substr(0, 2) == "//") {
        path.remove_prefix(std::min(path.size(), path.find('/', 2)));
    }
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    if (slash != std::string_view::npos && path.size() > 1) {
        path.remove_prefix(slash + 1);
    }
    return percentDecoded(path);
}

} // namespace tamselkit::detail
