#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/web/SchemeHandler.h"

namespace platform::web {

// The file that a request path names inside `folder`, or nothing when the path
// would leave the folder: ".." segments (also percent-encoded), encoded
// slashes or NUL bytes, and symbolic links that lead outside are refused.
// The result has every link resolved. Missing files give nothing.
std::optional<std::filesystem::path> resolveInsideFolder(const std::filesystem::path& folder, std::string_view urlPath);

// The MIME type for a file name's extension ("text/html", "image/png", ...),
// "application/octet-stream" when unknown.
std::string mimeTypeForFile(const std::filesystem::path& file);
// The same, but empty when the extension names no known type. The kinds of
// files web content holds (pages, scripts, style sheets, JSON, images, fonts,
// audio, video) are known whatever the system's type database holds.
std::string knownMimeTypeForFile(const std::filesystem::path& file);

// Serves the regular files of one folder to a custom scheme, and nothing
// outside it. Requests for folders, missing files and refused paths fail.
class FolderServer {
public:
    explicit FolderServer(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }
    SchemeResponse serve(const SchemeRequest& request) const;
    // As a handler for WebHost::registerScheme().
    SchemeHandler handler() const;

private:
    std::filesystem::path folder_;
};

} // namespace platform::web
