#include "platform/web/FolderServer.h"

#include <gio/gio.h>

#include <algorithm>
#include <system_error>

namespace platform::web {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// One path segment, percent-decoded; nothing when it is malformed or decodes
// to something that is not a plain name.
std::optional<std::string> decodedSegment(std::string_view segment)
{
    std::string out;
    out.reserve(segment.size());
    for (std::size_t i = 0; i < segment.size(); ++i) {
        char c = segment[i];
        if (c == '%') {
            if (i + 2 >= segment.size()) {
                return std::nullopt;
            }
            int high = hexValue(segment[i + 1]), low = hexValue(segment[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // An encoded separator or a NUL would make one segment into several, or cut it.
        if (c == '/' || c == '\0') {
            return std::nullopt;
        }
        out += c;
    }
    return out;
}

bool isInside(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    auto [end, _] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

} // namespace

std::optional<std::filesystem::path> resolveInsideFolder(const std::filesystem::path& folder, std::string_view urlPath)
{
    std::error_code error;
    std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error) {
        return std::nullopt;
    }
    // The query and fragment name no file.
    urlPath = urlPath.substr(0, urlPath.find_first_of("?#"));
    std::filesystem::path joined = root;
    std::size_t start = 0;
    while (start <= urlPath.size()) {
        std::size_t end = std::min(urlPath.find('/', start), urlPath.size());
        auto segment = decodedSegment(urlPath.substr(start, end - start));
        if (!segment || *segment == "..") {
            return std::nullopt;
        }
        if (!segment->empty() && *segment != ".") {
            joined /= *segment;
        }
        start = end + 1;
    }
    // Links are followed to where they lead, which must still be inside.
    std::filesystem::path resolved = std::filesystem::canonical(joined, error);
    if (error || !isInside(resolved, root)) {
        return std::nullopt;
    }
    return resolved;
}

std::string mimeTypeForFile(const std::filesystem::path& file)
{
    std::string name = file.filename().string();
    // From the name alone (GIO calls an .html name uncertain since content could
    // say otherwise; the extension is what a package means).
    gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, nullptr);
    gchar* mime = type ? g_content_type_get_mime_type(type) : nullptr;
    std::string out = mime ? mime : "application/octet-stream";
    g_free(mime);
    g_free(type);
    return out;
}

FolderServer::FolderServer(std::filesystem::path folder)
    : folder_(std::move(folder))
{
}

SchemeResponse FolderServer::serve(const SchemeRequest& request) const
{
    auto file = resolveInsideFolder(folder_, request.path);
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(*file, error)) {
        return SchemeResponse::failure("Not found: " + request.path);
    }
    SchemeResponse response;
    response.contentType = mimeTypeForFile(*file);
    response.file = *file;
    return response;
}

SchemeHandler FolderServer::handler() const
{
    FolderServer server = *this;
    return [server](const SchemeRequest& request, SchemeResponder respond) { respond(server.serve(request)); };
}

} // namespace platform::web
