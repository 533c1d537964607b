#include "platform/web/FolderServer.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <system_error>
#include <utility>

namespace platform::web {

namespace {

// One path segment, percent-decoded; nothing when an escape is malformed or
// decodes to a separator or a NUL (which would make one segment into several,
// or cut it).
std::optional<std::string> decodedSegment(std::string_view segment)
{
    gchar* decoded = g_uri_unescape_segment(segment.data(), segment.data() + segment.size(), "/");
    if (!decoded) {
        return std::nullopt;
    }
    std::string out = decoded;
    g_free(decoded);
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
    std::string known = knownMimeTypeForFile(file);
    return known.empty() ? "application/octet-stream" : known;
}

std::string knownMimeTypeForFile(const std::filesystem::path& file)
{
    static constexpr std::pair<std::string_view, std::string_view> webTypes[]
        = {{"html", "text/html"}, {"htm", "text/html"}, {"xhtml", "application/xhtml+xml"}, {"css", "text/css"},
            {"js", "text/javascript"}, {"mjs", "text/javascript"}, {"json", "application/json"},
            {"map", "application/json"}, {"wasm", "application/wasm"}, {"txt", "text/plain"},
            {"xml", "application/xml"}, {"svg", "image/svg+xml"}, {"png", "image/png"}, {"jpg", "image/jpeg"},
            {"jpeg", "image/jpeg"}, {"gif", "image/gif"}, {"webp", "image/webp"}, {"avif", "image/avif"},
            {"ico", "image/vnd.microsoft.icon"}, {"bmp", "image/bmp"}, {"woff", "font/woff"}, {"woff2", "font/woff2"},
            {"ttf", "font/ttf"}, {"otf", "font/otf"}, {"mp3", "audio/mpeg"}, {"m4a", "audio/mp4"}, {"aac", "audio/aac"},
            {"wav", "audio/wav"}, {"ogg", "audio/ogg"}, {"oga", "audio/ogg"}, {"opus", "audio/ogg"},
            {"flac", "audio/flac"}, {"mp4", "video/mp4"}, {"m4v", "video/mp4"}, {"webm", "video/webm"},
            {"ogv", "video/ogg"}, {"mov", "video/quicktime"}, {"vtt", "text/vtt"}, {"pdf", "application/pdf"}};
    std::string extension = file.extension().string();
    if (extension.size() > 1) {
        std::string lower = extension.substr(1);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const auto& [known, type] : webTypes) {
            if (known == lower) {
                return std::string(type);
            }
        }
    }
    std::string name = file.filename().string();
    // From the name alone (GIO calls an .html name uncertain since content could
    // say otherwise; the extension is what a package means).
    gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, nullptr);
    gchar* mime = type ? g_content_type_get_mime_type(type) : nullptr;
    std::string out = mime ? mime : "";
    g_free(mime);
    g_free(type);
    // GIO's answer for a name it does not know.
    return out == "application/octet-stream" ? std::string() : out;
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
