#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vitrane::webbridge {

// The address a session's configuration names a package folder by: the absolute folder as a
// file: URL, every byte a URL reserves (" ", "%", "#", "?", ...) escaped, so that the folder reads
// back as itself. Empty for a relative path.
std::string baseResourcePath(const std::filesystem::path& packageFolder);

// The folder a base resource path names: a file: URL decoded, or an absolute path as it is;
// nothing for other text or an escape that does not decode to a path (an encoded "/" or NUL).
std::optional<std::filesystem::path> resourceFolder(std::string_view baseResourcePath);

// The folder whose files a web view serves, decided once when it is configured: the package
// folder that `baseResourcePath` names and the web view's root directory below it, read as URL
// path text (each segment percent-decoded once). Both must be existing folders, links resolved,
// and the web folder must lie inside the package folder; a root directory with a segment that
// decodes to "..", "/" or NUL is refused before anything is looked at.
struct WebContentFolder {
    // The package folder is no folder or the text names none.
    struct InvalidBase { };
    // The root directory leaves the package folder or names no folder in it.
    struct InvalidRootDirectory { };
    std::variant<std::filesystem::path, InvalidBase, InvalidRootDirectory> outcome;

    static WebContentFolder resolve(const std::string& baseResourcePath, std::string_view rootDirectory);

    const std::filesystem::path* folder() const { return std::get_if<std::filesystem::path>(&outcome); }
};

// Whether a folder's name (a preferred index folder, say) is a plain relative path that stays
// where it is put: no "..", not absolute.
bool isContainedRelativePath(const std::filesystem::path& path);

} // namespace vitrane::webbridge
