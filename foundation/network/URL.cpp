#include "foundation/network/URL.h"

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

} // namespace

std::optional<URL> URL::fromString(std::string_view text)
{
    // The parser reads C texts: a NUL inside would silently cut the URL short.
    if (text.empty() || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    auto handle = parse(std::string(text));
    if (!handle)
        return std::nullopt;
    auto normal = part(handle.get(), CURLUPART_URL);
    if (!normal)
        return std::nullopt;
    // An empty query is not no query ("?" asks for the resource without parameters), but this
    // parser drops its mark: it is put back.
    const auto query = part(handle.get(), CURLUPART_QUERY);
    if (emptyQueryMark(text) && !emptyQueryMark(*normal) && (!query || query->empty()))
        normal->insert(std::min(normal->find('#'), normal->size()), "?");
    return URL(std::move(*normal));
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
    return URL(std::move(*normal));
}

} // namespace foundation::network
