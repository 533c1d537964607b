#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vitrane::core {

// Where downloaded asset files may go. Every text here comes from a server or a package, so a
// path is only ever made inside the assets folder: absolute texts and "." or ".." segments are
// refused, and the joined path is checked again with symbolic links resolved.

// root + relative, when relative is a non-empty relative path without "." or ".." segments (and
// without NUL) and the result, links resolved, stays inside root. Else none.
std::optional<std::filesystem::path> pathInside(const std::filesystem::path& root, std::string_view relative);

// root + relative under the same rules, without looking at the disk (links not resolved): for a
// path that is checked with links resolved where it is read or written.
std::optional<std::filesystem::path> joinedPath(const std::filesystem::path& root, std::string_view relative);

// Whether the path, links resolved, lies strictly inside root.
bool isInside(const std::filesystem::path& root, const std::filesystem::path& path);

// The parts of an absolute web address the asset cache uses; the path percent-decoded.
struct WebAddressParts {
    std::string scheme;
    std::string host;
    std::string path;
};
// None unless the text is "scheme://host..." with a non-empty scheme and host.
std::optional<WebAddressParts> webAddressParts(std::string_view url);

// The cache folder of a web address: assetsFolder/scheme/host/path (the path's leading "/"
// dropped). None without scheme or host, or when any part would leave the assets folder.
std::optional<std::filesystem::path> localFolder(std::string_view url, const std::filesystem::path& assetsFolder);
// The same folder without looking at the disk (joinedPath): for a caller that checks it with
// links resolved where it reads or writes.
std::optional<std::filesystem::path> localFolderPath(std::string_view url, const std::filesystem::path& assetsFolder);

// A plain file name from a name a server suggests: its last "/"-separated part, without control
// characters; none when nothing usable is left ("", ".", "..", hidden names).
std::optional<std::string> sanitisedFileName(std::string_view suggested);

// The first regular file of a folder by name (hidden entries and links skipped); none when the
// folder cannot be listed or holds none.
std::optional<std::filesystem::path> firstFileIn(const std::filesystem::path& folder);

// The text split at every ".", empty pieces kept.
std::vector<std::string> dotParts(std::string_view text);

} // namespace vitrane::core
