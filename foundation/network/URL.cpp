#include "foundation/network/URL.h"

#include <cctype>

#include <algorithm>
#include <memory>

#include <curl/curl.h>

namespace foundation::network {

namespace {

struct HandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using Handle = std::unique_ptr<CURLU, HandleDeleter>;

struct TextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, TextDeleter>;

// Any scheme is kept: the transport decides which ones it can send.
constexpr unsigned int parseFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE;

Handle parse(const std::string& text)
{
    Handle handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), parseFlags) != CURLUE_OK)
        return nullptr;
    return handle;
}

std::optional<std::string> part(CURLU* handle, CURLUPart which)
{
    char* raw = nullptr;
    if (curl_url_get(handle, which, &raw, 0) != CURLUE_OK || raw == nullptr)
        return std::nullopt;
    CurlText owned(raw);
    return std::string(owned.get());
}

// Where an empty query's "?" stands in the text (before any fragment), when the text has one.
std::optional<std::size_t> emptyQueryMark(std::string_view text)
{
    const auto fragment = text.find('#');
    const auto mark = text.substr(0, fragment).find('?');
    if (mark == std::string_view::npos || mark + 1 != std::min(fragment, text.size()))
        return std::nullopt;
    return mark;
}

// Whether the text starts as the parser requires of every URL it takes: a scheme's characters
// (letters, digits, "+", "-", ".") and a ":". A text that does not (a path, a host alone, a name)
// is refused without asking the parser, which is loaded on its first use (cmake/Curl.symbols).
bool startsWithScheme(std::string_view text)
{
    const auto schemeCharacter = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-'
            || c == '.';
    };
    std::size_t length = 0;
    while (length < text.size() && schemeCharacter(static_cast<unsigned char>(text[length])))
        ++length;
    return length > 0 && length < text.size() && text[length] == ':';
}

// Whether the text is a file URL that the parser's normal form leaves as it is: "file:///" and a
// path of letters, digits, "/", "-", "_" and "~" and of dots that start no segment (no "/." that
// could be a dot segment, no empty segment): nothing to encode, decode or take out. Such a URL is
// taken as it stands (a package folder's, a picture's).
bool isPlainFileURL(std::string_view text)
{
    constexpr std::string_view prefix = "file://";
    if (!text.starts_with(prefix) || text.size() <= prefix.size() || text[prefix.size()] != '/')
        return false;
    const std::string_view path = text.substr(prefix.size());
    const auto plain = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-'
            || c == '_' || c == '~' || c == '.';
    };
    return std::all_of(path.begin(), path.end(), [&](char c) { return plain(static_cast<unsigned char>(c)); })
        && path.find("/.") == std::string_view::npos && path.find("//") == std::string_view::npos;
}

} // namespace

std::optional<URL> URL::fromString(std::string_view text)
{
    // The parser reads C texts: a NUL inside would silently cut the URL short.
    if (text.empty() || text.find('\0') != std::string_view::npos || !startsWithScheme(text))
        return std::nullopt;
    if (isPlainFileURL(text))
        return URL(std::string(text));
    auto handle = parse(std::string(text));
    if (!handle)
        return std::nullopt;
    auto normal = part(handle.get(), CURLUPART_URL);
    if (!normal)
        return std::nullopt;
    // The parser writes some file URLs in a form it refuses to read ("file::/x" as "file://:/x",
    // an empty host and a port mark): such a text is no URL, as what it would be written as
    // could not be read back.
    if (normal->compare(0, 5, "file:") == 0 && !parse(*normal))
        return std::nullopt;
    // An empty query is not no query ("?" asks for the resource without parameters), but this
    // parser drops its mark: it is put back.
    const auto query = part(handle.get(), CURLUPART_QUERY);
    if (emptyQueryMark(text) && !emptyQueryMark(*normal) && (!query || query->empty()))
        normal->insert(std::min(normal->find('#'), normal->size()), 1, '?');
    return URL(std::move(*normal));
}

std::string URL::redactedString(std::string_view replacement) const
{
    return redactedURLText(text_, replacement);
}

std::string redactedURLText(std::string_view text, std::string_view replacement)
{
    const auto queryStart = text.find('?');
    const auto fragmentStart = text.find('#');
    const auto headEnd = std::min(queryStart, fragmentStart);
    std::string_view head = text.substr(0, std::min(headEnd, text.size()));
    std::string out;
    out.reserve(text.size());
    // The authority follows "//"; its user information ends at its last "@".
    const auto slashes = head.find("//");
    if (slashes != std::string_view::npos) {
        const auto authorityStart = slashes + 2;
        const auto authorityEnd = std::min(head.find('/', authorityStart), head.size());
        const auto at = head.substr(authorityStart, authorityEnd - authorityStart).rfind('@');
        out.append(head.substr(0, authorityStart));
        if (at != std::string_view::npos)
            out.append(head.substr(authorityStart + at + 1));
        else
            out.append(head.substr(authorityStart));
    } else {
        out.append(head);
    }
    if (queryStart != std::string_view::npos && queryStart < fragmentStart) {
        const auto queryEnd = std::min(fragmentStart, text.size());
        std::string_view query = text.substr(queryStart + 1, queryEnd - queryStart - 1);
        out += '?';
        bool first = true;
        while (true) {
            const auto separator = query.find('&');
            const std::string_view item = query.substr(0, separator);
            if (!first)
                out += '&';
            first = false;
            const auto equals = item.find('=');
            if (equals != std::string_view::npos) {
                out.append(item.substr(0, equals + 1));
                out.append(replacement);
            } else if (!item.empty()) {
                out.append(replacement);
            }
            if (separator == std::string_view::npos)
                break;
            query.remove_prefix(separator + 1);
        }
    }
    if (fragmentStart != std::string_view::npos) {
        out += '#';
        if (fragmentStart + 1 < text.size())
            out.append(replacement);
    }
    return out;
}

std::optional<std::string> URL::percentEncodedQuery() const
{
    auto handle = parse(text_);
    if (!handle)
        return std::nullopt;
    auto query = part(handle.get(), CURLUPART_QUERY);
    if (query && !query->empty())
        return query;
    return emptyQueryMark(text_) ? std::optional<std::string>("") : std::nullopt;
}

std::optional<URL> URL::settingPercentEncodedQuery(std::string_view query) const
{
    // The parser takes any query as it is, but a "#" would start a fragment, and blanks,
    // controls and bytes outside ASCII would be sent raw and encoded on the next reading: the
    // URL would not read back as itself.
    const auto standsAsItIs = [](unsigned char byte) { return byte > 0x20 && byte < 0x7F && byte != '#'; };
    if (!std::all_of(query.begin(), query.end(), standsAsItIs))
        return std::nullopt;
    auto handle = parse(text_);
    if (!handle)
        return std::nullopt;
    const std::string owned(query);
    if (curl_url_set(handle.get(), CURLUPART_QUERY, owned.empty() ? nullptr : owned.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto normal = part(handle.get(), CURLUPART_URL);
    if (!normal)
        return std::nullopt;
    // The parser writes no query in some URLs (a file URL's): one that would lose it is not made.
    if (!owned.empty()) {
        auto written = parse(*normal);
        const auto read = written ? part(written.get(), CURLUPART_QUERY) : std::nullopt;
        // The parser may write an escape's digits in lower case: "%7C" and "%7c" are one escape.
        const auto lowered = [](std::string text) {
            for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
                for (std::size_t digit = at + 1; digit < std::min(at + 3, text.size()); ++digit)
                    text[digit] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[digit])));
            }
            return text;
        };
        if (!read || lowered(*read) != lowered(owned))
            return std::nullopt;
    }
    return URL(std::move(*normal));
}

} // namespace foundation::network
